// The NNTP conversation of one probe: greeting, one GROUP per wanted newsgroup, a short LIST.
// Pure of the window: it fills a result row and says how the server answered.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/io/line_connection.h"
#include "app/scan/result_row.h"

namespace orvandel {

enum class ProbeOutcome {
  kAnswered,            // greeted with 200 or 201; row and found count are filled
  kRefused,             // greeted with another code; `greeting_text` holds the rest of the line
  kUnreadableGreeting,  // no greeting line, or one without a readable code
  kFailed,              // no connection, or the greeting or listing read failed or timed out
  kHalted,              // `halted` held right after connecting: nothing more was done
};

struct ProbeRequest {
  std::string host;
  uint16_t port = 119;
  int64_t read_timeout_ms = 0;          // 0: reads wait without limit; negative: every read fails
  std::span<const std::string> groups;  // the wanted newsgroups, in order; must outlive the probe
};

struct ProbeResult {
  ProbeOutcome outcome = ProbeOutcome::kFailed;
  std::string greeting_text;  // refused: the greeting line from its fifth character on
  ResultRow row;              // the cells learned, also when the probe failed part-way
  int32_t found = 0;          // wanted newsgroups whose estimated count is above 0
};

// The most lines of the listing read for the speed figure.
inline constexpr int kListingLines = 100;

// Holds the conversation with `request.host` over `connection`, which must be fresh. `halted` is
// asked once, right after the connection is made. The connection is closed on return.
// REQUIRES: `connection` not connected yet.
ProbeResult ProbeServer(LineConnection& connection, const ProbeRequest& request,
                        const std::function<bool()>& halted);

}  // namespace orvandel
