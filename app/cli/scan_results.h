// What one scan of the command-line tool found: per server of the list, in list order, the
// entry, how it was read, how the server answered and the result row the window keeps for it;
// and the order in which the window's results list would have shown the servers' blocks.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/io/server_entry.h"
#include "app/net/conversation_batch.h"
#include "app/scan/result_row.h"
#include "app/scan/server_facts.h"
#include "app/transport/tls_verdict.h"

namespace orvandel::cli {

enum class ServerStatus {
  kNotScanned,          // never asked, or its conversation was cut off by Ctrl-C
  kAnswered,            // greeted with 200 or 201 and listed
  kRefused,             // greeted with another code
  kUnreadableGreeting,  // no readable greeting
  kFailed,              // not an entry, no connection, or a read failed or timed out
};

struct ServerResult {
  std::string entry;                  // the line of the server list, as written
  std::optional<ServerEntry> server;  // how the entry reads; nothing when it is no entry
  ServerStatus status = ServerStatus::kNotScanned;
  ResultRow row;                          // the cells learned, as the window's row holds them
  std::string refusal;                    // kRefused: the greeting from its fifth character on
  int32_t found = 0;                      // wanted newsgroups with an estimate above 0
  std::optional<TlsVerdict> certificate;  // the TLS verdict, for a conversation inside TLS
  std::optional<float> speed;             // the speed figure, once the listing was read
  ServerFacts facts;  // what else the probe learned: capabilities, login, latency, group dates
};

// How many connection attempts may wait for an answer at once, beside the conversations, and
// how long an attempt holds its connection's place before it waits among them (see
// docs/dev/conversation-engine.md for how they were chosen).
inline constexpr int32_t kWaitingAttempts = kDefaultWaitingAttempts;
inline constexpr std::chrono::milliseconds kAttemptGrace = kDefaultAttemptGrace;

// --require GROUP=COUNT: only servers that carry `group` with at least `count` articles.
struct GroupRequirement {
  std::string group;  // one of the wanted newsgroups
  int64_t count = 0;  // the least estimated article count; 0: the server has the group
};

// The settings of a scan, as given on the command line.
struct ScanSettings {
  std::string servers_file = "servers.txt";
  std::string groups_file = "test.txt";
  int32_t connections = 15;
  // Connection attempts that wait for an answer at once, beside the connections.
  int32_t attempts = kWaitingAttempts;
  int32_t timeout_seconds = 10;
  uint16_t plain_port = kNntpPort;          // the port of entries that name none
  std::string netrc_file;                   // where the logins come from; empty: nowhere
  bool netrc_named = false;                 // --netrc named the file: a missing one is said too
  std::vector<std::string> login_in_clear;  // hosts whose password may cross in the clear
  std::vector<GroupRequirement> required;   // what a server must carry to be written
};

struct ScanResults {
  ScanSettings settings;
  std::vector<std::string> groups;    // the wanted newsgroups, in order
  std::vector<ServerResult> servers;  // one per line of the server list, in list order
  std::vector<size_t> block_order;    // positions whose results block is shown, in that order
  bool stopped = false;               // Ctrl-C ended the scan before every server was asked
  std::chrono::system_clock::time_point started;
  int64_t elapsed_ms = 0;
};

// Counts of a scan's servers by status.
struct ScanTotals {
  size_t servers = 0;
  size_t answered = 0;
  size_t refused = 0;
  size_t unreadable = 0;
  size_t failed = 0;
  size_t not_scanned = 0;
};
ScanTotals CountStatuses(const std::vector<ServerResult>& servers);

// Whether `server` carries every newsgroup of `required` with at least its count of articles
// (GROUP answered 211 with an estimate that high). `groups`: the scan's wanted newsgroups.
bool CarriesRequiredGroups(const ServerResult& server, const std::vector<std::string>& groups,
                           const std::vector<GroupRequirement>& required);

// `results` with only the servers that carry every required newsgroup (settings.required), in
// the same order, and the blocks of those among them that were shown.
ScanResults MatchedServersOnly(const ScanResults& results);

}  // namespace orvandel::cli
