// One probe of an NNTP server: what it asks (greeting, one GROUP per wanted newsgroup, a short
// LIST, over plain TCP or inside TLS) and what it gives back, a result row and how the server
// answered; and what of that a scan keeps, the same for the window and the command-line tool.
// The conversation itself is ProbeOn, on the conversation engine (app/scan/probe_conversation.h).
// Pure of the window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/io/server_entry.h"
#include "app/scan/netrc_logins.h"
#include "app/scan/result_row.h"
#include "app/scan/server_facts.h"
#include "app/transport/tls_context.h"

namespace orvandel {

enum class ProbeOutcome {
  kAnswered,            // greeted with 200 or 201; row and found count are filled
  kRefused,             // greeted with another code; `greeting_text` holds the rest of the line
  kUnreadableGreeting,  // no greeting line, or one without a readable code
  kFailed,              // no connection, or the greeting or listing read failed or timed out
  kHalted,              // `halted` held right after connecting: nothing more was done
};

struct ProbeRequest {
  std::string host;  // the name or address to connect to; TLS checks the certificate for it
  uint16_t port = 119;
  bool tls = false;  // the conversation runs inside TLS, its handshake first
  // The authorities a TLS server's certificate is checked against; nullptr: the system's.
  std::shared_ptr<const TlsContext> tls_context;
  // What the row's host cell holds: the server list's entry as written; empty: `host`.
  std::string entry;
  int64_t read_timeout_ms = 0;          // 0: reads wait without limit; negative: every read fails
  std::span<const std::string> groups;  // the wanted newsgroups, in order; must outlive the probe
  // The probe asks for the server's facts too: CAPABILITIES (and MODE READER where only that is
  // offered) first, each wanted newsgroup's oldest article last. Off: the row's conversation
  // alone.
  bool learn_facts = true;
  // The login given (learning facts only) where the server lists AUTHINFO USER or answers 480;
  // nothing: none is given.
  std::optional<NetrcLogin> login;
  // The user said yes to sending this host's password where it could be read on the way
  // (plain NNTP, a certificate that does not verify); otherwise it goes only inside verified TLS.
  bool password_in_clear = false;
};

struct ProbeResult {
  ProbeOutcome outcome = ProbeOutcome::kFailed;
  std::string greeting_text;  // refused: the greeting line from its fifth character on
  // The cells learned, also when the probe failed part-way, and a TLS server's verdict.
  ResultRow row;
  int32_t found = 0;           // wanted newsgroups whose estimated count is above 0
  std::optional<float> speed;  // the speed figure (SpeedFigure) of the speed cell, once measured
  ServerFacts facts;           // what else the conversation showed; no cell holds any of it
};

// The most lines of the listing read for the speed figure.
inline constexpr int kListingLines = 100;

// The request for server list entry `entry`, read as `server`: its host cell is the entry.
ProbeRequest ProbeRequestFor(const std::string& entry, const ServerEntry& server);

// The result of an entry that names no server (ParseServerEntry found none): failed, as an
// unknown host fails, with an empty row for `group_count` wanted newsgroups.
ProbeResult UnreadableEntryResult(size_t group_count);

// What a scan keeps of a probe's result.
struct ProbeKeep {
  bool row = false;     // the row is kept: answered, or failed part-way with the cells so far
  bool block = false;   // a results block is shown: answered with an estimate above 0
  bool counts = false;  // the server is logged, marked and counted
  int32_t mark = 0;     // its mark: 0 answered; 1 refused, unreadable greeting or failed
};

// The one rule of the window's scan and the command-line tool: `stopped` says the scan was
// stopped ("Stop", Ctrl-C) before the result was kept. Once stopped no block is shown, and a
// failure is the stop's doing, not the server's: it is not counted. A halted probe keeps nothing.
// The window's conversations end at a stop, so it looks at `stopped` only where its scan looks
// at "halted".
ProbeKeep KeepOfProbe(const ProbeResult& result, bool stopped);

}  // namespace orvandel
