// The NNTP conversation that reads the Path headers of groups' newest articles from one server,
// over one connection: for each group GROUP, then "HDR Path first-last"; a server that lacks HDR
// is asked "XHDR Path first-last", and one that lacks both is asked "HEAD n" for each article.
// Pure of the window: it hands each Path to a PathServerCollector and says how far it got
// through a progress callback.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/servers/path_servers.h"
#include "app/transport/line_connection.h"

namespace orvandel {

struct ArticlePathsRequest {
  std::string host;                 // as ServerEntry::host: no brackets
  uint16_t port = 119;              // 1 to 65535
  bool tls = false;                 // implicit TLS before the greeting
  std::vector<std::string> groups;  // the newsgroups, asked in order, each sent as given
  int64_t articles = 500;           // how many of each group's newest articles; 0 or less: none
  int64_t read_timeout_ms = 0;      // as the probe's: 0 waits without limit; negative fails reads
};

// How the headers were asked for.
enum class PathMethod {
  kNone,  // not asked (the conversation ended before, or there was nothing to read)
  kHdr,   // HDR Path first-last
  kXhdr,  // XHDR Path first-last
  kHead,  // HEAD n, one article at a time
};

enum class ArticlePathsOutcome {
  kRead,          // every article asked about was read (or the group had none)
  kNoConnection,  // the connection or the TLS handshake could not be made
  kRefused,       // greeted with a code other than 200 or 201 (or unreadably): `reply`
  kLoginWanted,   // a 480 reply: the server reads only after a login; not retried
  kNoSuchGroup,   // 411 to GROUP
  kUnanswered,    // some other reply the conversation cannot go on from: `reply`
  kLacksHeaders,  // 500, 501 or 503 to HDR, XHDR and HEAD alike
  kFailed,        // a read failed, timed out, ended early or got an over-long line
  kStopped,       // `stopped` held, or the connection was aborted for it
};

// Whether the conversation goes on to the next group after a group ended with `outcome`: only
// after a group that was read or that the server does not carry.
bool GoesOnToNextGroup(ArticlePathsOutcome outcome);

// How one group's reading ended.
struct GroupPaths {
  std::string group;
  ArticlePathsOutcome outcome = ArticlePathsOutcome::kFailed;
  PathMethod method = PathMethod::kNone;  // the last way the headers were asked for
  std::string reply;   // the server's line that ended the group's reading, when one did
  int64_t wanted = 0;  // articles asked about: the newest `articles` numbers of the group
  int64_t read = 0;    // articles whose Path was read (a gap in the numbers reads none)
};

struct ArticlePathsResult {
  // How the conversation ended: as the last group reached ended, or what ended it before one was
  // (kNoConnection, kRefused, kLoginWanted, kFailed, kStopped).
  ArticlePathsOutcome outcome = ArticlePathsOutcome::kFailed;
  PathMethod method = PathMethod::kNone;  // the last way the headers were asked for
  std::string reply;               // the server's line that ended the conversation, when one did
  int64_t wanted = 0;              // articles asked about, in all groups reached
  int64_t read = 0;                // articles whose Path was read, in all groups reached
  std::vector<GroupPaths> groups;  // each group reached, in order
};

// Where a conversation stands, for a status line.
struct ArticlePathsProgress {
  int64_t read = 0;    // articles of the group being read whose Path was read so far
  int64_t wanted = 0;  // articles of that group asked about
  size_t servers = 0;  // distinct server names found so far, in every group
  size_t group = 0;    // the group being read: its index in the request's groups
};

// "Reading GROUP: READ of WANTED articles, SERVERS servers".
std::string ArticlePathsStatusText(const std::string& group, const ArticlePathsProgress& progress);

// What a reading's end says to the user, for the finder's status line and the command line:
// "Done", "Stopped", or why the conversation ended (with the server's reply where one ended it),
// then ": N articles read, M servers" (`servers`: the names found), and the groups the server
// does not carry: "; no such group: a, b".
std::string ArticlePathsEndText(const ArticlePathsResult& result, size_t servers);

// The newsgroups a user typed, one or more, apart by commas, blanks or tabs, each once, in the
// order typed. Empty when none.
std::vector<std::string> SplitNewsgroups(std::string_view text);

// How many articles a user asks to read per group: a whole number of 1 or more in decimal
// digits, blanks around it ignored, up to 1,000,000,000. Nothing for anything else.
std::optional<int64_t> ReadArticleCount(std::string_view text);

// Replies to HDR and XHDR that mean the server lacks the command (unknown, not understood, not
// offered): the conversation falls back to the next way of asking.
bool LacksCommand(int32_t code);

// Holds the conversation over `connection`, which must be fresh, and adds each Path read to
// `collector`. The groups are read one after another while GoesOnToNextGroup holds. HEAD
// commands go a few ahead of their replies. `stopped` is asked right after
// connecting, before each command and before each line of a listing or head; a Stop from
// another thread calls `connection.Abort()` as well, so a blocked read ends at once. `progress`
// is called, on this thread, after each GROUP, after each article read, at the end of each group
// but the last reached and at the end, and must not block. The connection is closed on return
// (after "QUIT" when the server was still talking). REQUIRES: `connection` not connected yet.
ArticlePathsResult ReadArticlePaths(
    LineConnection& connection, const ArticlePathsRequest& request, PathServerCollector& collector,
    const std::function<bool()>& stopped,
    const std::function<void(const ArticlePathsProgress&)>& progress);

}  // namespace orvandel
