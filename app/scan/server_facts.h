// What a probe learned about one server beyond its result row: what it says it offers
// (CAPABILITIES), whether it wants a login, whether it lets the user post, how fast it answered,
// and per wanted newsgroup its numbers and the date of its oldest article. No cell of the row
// holds any of it, so the results list, the log and the exports stay as the row makes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvandel {

// What a CAPABILITIES list (or, without one, the conversation) says the server offers.
struct ServerCapabilities {
  bool listed = false;                       // the server answered CAPABILITIES with 101 and a list
  std::vector<std::string> versions;         // VERSION's arguments, e.g. "2"
  std::string implementation;                // IMPLEMENTATION's arguments as one text; empty: none
  bool reader = false;                       // READER: the reading commands are available
  bool mode_reader = false;                  // MODE-READER: MODE READER must come first
  bool post = false;                         // POST: articles may be posted
  bool authinfo_user = false;                // AUTHINFO USER: a login by user name and password
  bool authinfo_sasl = false;                // AUTHINFO SASL
  std::vector<std::string> sasl_mechanisms;  // SASL's mechanisms, as listed
  bool starttls = false;                     // STARTTLS
  std::vector<std::string> compress;         // COMPRESS's algorithms, e.g. "DEFLATE"
  bool hdr = false;                          // HDR
  bool over = false;                         // OVER
  bool newnews = false;                      // NEWNEWS
  std::vector<std::string> list_keywords;    // LIST's keywords, e.g. "ACTIVE", "COUNTS"

  bool operator==(const ServerCapabilities&) const = default;
};

// Whether the server lets the user read without a login.
enum class ServerAccess {
  kUnknown,        // the probe did not get far enough to tell
  kOpen,           // greeted with 200 or 201 and no 480 came back
  kLoginRequired,  // 480 to MODE READER or GROUP, or a greeting of 502
};

// One wanted newsgroup as the server reported it.
struct GroupFacts {
  bool answered = false;  // GROUP was answered with 211 and readable numbers
  int64_t count = 0;      // the estimated article count
  int64_t low = 0;        // the lowest article number
  int64_t high = 0;       // the highest article number
  // The Date header of article `low`, as seconds since 1970-01-01 UTC, once it could be read.
  std::optional<int64_t> oldest_date;

  bool operator==(const GroupFacts&) const = default;
};

// What became of a login the probe could give (AUTHINFO USER/PASS).
enum class LoginAttempt {
  kNone,      // no login was wanted, or none was known for the server
  kWithheld,  // a password would have crossed plain NNTP or an unverified certificate: not sent
  kAccepted,  // the server took it (281)
  kRejected,  // the server refused it, or answered AUTHINFO with something else
};

struct ServerFacts {
  ServerCapabilities capabilities;
  ServerAccess access = ServerAccess::kUnknown;
  LoginAttempt login = LoginAttempt::kNone;  // the login given, where the server wanted one
  // Posting allowed: POST where CAPABILITIES was listed, else a greeting of 200; unset until a
  // greeting of 200 or 201 was read.
  std::optional<bool> posting;
  std::optional<int64_t> connect_ms;   // from starting the connection until it was made
  std::optional<int64_t> greeting_ms;  // from the connection made until the greeting was read
  std::vector<GroupFacts> groups;      // one per wanted newsgroup, in the request's order

  bool operator==(const ServerFacts&) const = default;
};

}  // namespace orvandel
