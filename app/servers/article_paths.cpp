#include "app/servers/article_paths.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "app/io/words.h"

namespace orvandel {

namespace {

using Read = LineConnection::Read;

constexpr int32_t kGreetingPosting = 200;
constexpr int32_t kGreetingNoPosting = 201;
constexpr int32_t kGroupSelected = 211;
constexpr int32_t kHeadFollows = 221;    // HEAD's reply; also XHDR's
constexpr int32_t kHeadersFollow = 225;  // HDR's reply
constexpr int32_t kNoSuchGroup = 411;
constexpr int32_t kNoArticleInRange = 420;  // also "no current article"
constexpr int32_t kNoSuchArticle = 423;
constexpr int32_t kLoginWanted = 480;

// HEAD commands sent before their replies are read (pipelined, as NNTP allows).
constexpr int64_t kHeadsInFlight = 8;

// A reply's code: three digits, then the end of the line or a blank.
std::optional<int32_t> ReplyCode(std::string_view line) {
  if (line.size() < 3 || (line.size() > 3 && line[3] != ' '))
    return std::nullopt;
  int32_t code = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9')
      return std::nullopt;
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

// A number of decimal digits only, within int64_t. Article numbers of today's big servers no
// longer fit in 31 bits.
std::optional<int64_t> ParseArticleNumber(std::string_view text) {
  int64_t value = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9')
    return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

struct GroupRange {
  int64_t count = 0;
  int64_t low = 0;
  int64_t high = 0;
};

// "211 count low high group".
std::optional<GroupRange> ReadGroupSelected(std::string_view line) {
  const std::vector<std::string_view> tokens = SplitWords(line);
  if (tokens.size() < 4)
    return std::nullopt;
  const std::optional<int64_t> count = ParseArticleNumber(tokens[1]);
  const std::optional<int64_t> low = ParseArticleNumber(tokens[2]);
  const std::optional<int64_t> high = ParseArticleNumber(tokens[3]);
  if (!count || !low || !high)
    return std::nullopt;
  return GroupRange{*count, *low, *high};
}

// A multi-line reply's line with its dot-stuffing undone; nothing for the end line ".".
std::optional<std::string_view> DataLine(std::string_view line) {
  if (line.empty() || line.front() != '.')
    return line;
  if (line.size() == 1)
    return std::nullopt;
  return line.substr(1);
}

bool IsPathField(std::string_view line) {
  constexpr std::string_view kField = "path:";
  if (line.size() < kField.size())
    return false;
  for (size_t i = 0; i < kField.size(); ++i) {
    const char c = line[i] >= 'A' && line[i] <= 'Z' ? static_cast<char>(line[i] + 32) : line[i];
    if (c != kField[i])
      return false;
  }
  return true;
}

class Conversation {
 public:
  Conversation(LineConnection& connection, const ArticlePathsRequest& request,
               PathServerCollector& collector, const std::function<bool()>& stopped,
               const std::function<void(const ArticlePathsProgress&)>& progress)
      : connection_(connection),
        request_(request),
        collector_(collector),
        stopped_(stopped),
        progress_(progress) {}
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  ArticlePathsResult Run() {
    ArticlePathsResult result;
    if (Open() && Greeted())
      ReadGroups(result);
    result.outcome = group_.outcome;
    result.method = group_.method;
    result.reply = group_.reply;
    Report();
    if (talking_)
      connection_.SendLine("QUIT");
    connection_.Close();
    return result;
  }

 private:
  // Reads the groups in order while GoesOnToNextGroup holds, each group's end in `result`.
  void ReadGroups(ArticlePathsResult& result) {
    for (size_t i = 0; i < request_.groups.size(); ++i) {
      if (i > 0)
        Report();  // the end of the group before
      group_ = GroupPaths();
      group_.group = request_.groups[i];
      group_index_ = i;
      if (SelectGroup())
        ReadPaths();
      result.wanted += group_.wanted;
      result.read += group_.read;
      result.groups.push_back(group_);
      if (!GoesOnToNextGroup(group_.outcome) || out_of_step_)
        return;
    }
    if (request_.groups.empty())
      End(ArticlePathsOutcome::kRead);
  }

  // Ends the group's reading (or the conversation, before a group) with `outcome`; the server's
  // `reply` line says why, when it does.
  bool End(ArticlePathsOutcome outcome, std::string_view reply = {}) {
    group_.outcome = outcome;
    group_.reply = std::string(reply);
    return false;
  }

  // Ends the conversation after a read or send that did not succeed.
  bool Broken() {
    talking_ = false;
    return End(Stopping() ? ArticlePathsOutcome::kStopped : ArticlePathsOutcome::kFailed);
  }

  bool Stopping() const { return connection_.aborted() || stopped_(); }

  bool Open() {
    if (!connection_.Connect(request_.host, request_.port))
      return End(Stopping() ? ArticlePathsOutcome::kStopped : ArticlePathsOutcome::kNoConnection);
    if (stopped_())
      return End(ArticlePathsOutcome::kStopped);
    connection_.SetReadTimeout(request_.read_timeout_ms);
    if (request_.tls && !connection_.StartTls(request_.host))
      return End(Stopping() ? ArticlePathsOutcome::kStopped : ArticlePathsOutcome::kNoConnection);
    return true;
  }

  // Reads one reply line into line_; false (the conversation ended) when there is none.
  bool ReadReply() {
    if (connection_.ReadLine(&line_) != Read::kLine)
      return Broken();
    return true;
  }

  // Sends `command` and reads its reply's first line into line_. Returns its code, or nothing
  // when the conversation ended (stopped, broken, or a reply without a code).
  std::optional<int32_t> Ask(const std::string& command) {
    if (stopped_()) {
      End(ArticlePathsOutcome::kStopped);
      return std::nullopt;
    }
    if (!connection_.SendLine(command)) {
      Broken();
      return std::nullopt;
    }
    if (!ReadReply())
      return std::nullopt;
    const std::optional<int32_t> code = ReplyCode(line_);
    if (!code)
      End(ArticlePathsOutcome::kUnanswered, line_);
    return code;
  }

  bool Greeted() {
    if (!ReadReply())
      return false;
    talking_ = true;
    const std::optional<int32_t> code = ReplyCode(line_);
    if (code == kGreetingPosting || code == kGreetingNoPosting)
      return true;
    return End(
        code == kLoginWanted ? ArticlePathsOutcome::kLoginWanted : ArticlePathsOutcome::kRefused,
        line_);
  }

  bool SelectGroup() {
    const std::optional<int32_t> code = Ask("GROUP " + group_.group);
    if (!code)
      return false;
    if (*code == kNoSuchGroup)
      return End(ArticlePathsOutcome::kNoSuchGroup, line_);
    if (*code == kLoginWanted)
      return End(ArticlePathsOutcome::kLoginWanted, line_);
    const std::optional<GroupRange> range =
        *code == kGroupSelected ? ReadGroupSelected(line_) : std::nullopt;
    if (!range)
      return End(ArticlePathsOutcome::kUnanswered, line_);
    if (range->count > 0 && range->high >= range->low && request_.articles > 0) {
      high_ = range->high;
      low_ = std::max(range->low, range->high - request_.articles + 1);
      // high - low + 1, unless that passes the type's end (the article numbers 0 to its end).
      const int64_t span = high_ - low_;
      group_.wanted = span < std::numeric_limits<int64_t>::max() ? span + 1 : span;
    }
    Report();
    return true;
  }

  void ReadPaths() {
    if (group_.wanted <= 0) {
      End(ArticlePathsOutcome::kRead);
      return;
    }
    const std::string range = " Path " + std::to_string(low_) + "-" + std::to_string(high_);
    switch (AskForHeaders(PathMethod::kHdr, "HDR" + range, kHeadersFollow)) {
      case Asked::kLacks:
        break;
      default:
        return;
    }
    switch (AskForHeaders(PathMethod::kXhdr, "XHDR" + range, kHeadFollows)) {
      case Asked::kLacks:
        break;
      default:
        return;
    }
    ReadHeads();
  }

  enum class Asked { kDone, kLacks };

  // Asks for the Path of every article in the range with `command`, and reads the headers when
  // the server sends them (`listing`). kLacks when the server lacks the command.
  Asked AskForHeaders(PathMethod method, const std::string& command, int32_t listing) {
    group_.method = method;
    const std::optional<int32_t> code = Ask(command);
    if (!code)
      return Asked::kDone;
    if (*code == listing) {
      ReadHeaderListing();
    } else if (LacksCommand(*code)) {
      return Asked::kLacks;
    } else if (*code == kLoginWanted) {
      End(ArticlePathsOutcome::kLoginWanted, line_);
    } else if (*code == kNoArticleInRange) {
      End(ArticlePathsOutcome::kRead);
    } else {
      End(ArticlePathsOutcome::kUnanswered, line_);
    }
    return Asked::kDone;
  }

  // Reads "number value" lines up to the end line. A server never sends more lines than
  // numbers were asked about: a listing that goes on for kStraySlack lines more than that is
  // left unread (and the connection, out of step, asks about no further group), so an endless
  // listing ends too.
  void ReadHeaderListing() {
    constexpr int64_t kStraySlack = 100;
    int64_t stray = 0;  // lines not about an article asked for, or beyond as many as asked for
    while (true) {
      if (group_.read + stray - kStraySlack >= group_.wanted) {
        out_of_step_ = true;
        break;
      }
      if (stopped_()) {
        End(ArticlePathsOutcome::kStopped);
        return;
      }
      if (!ReadReply())
        return;
      const std::optional<std::string_view> data = DataLine(line_);
      if (!data)
        break;
      const size_t blank = data->find(' ');
      const std::optional<int64_t> number = ParseArticleNumber(data->substr(0, blank));
      if (!number || *number < low_ || *number > high_ || group_.read >= group_.wanted) {
        ++stray;
        continue;
      }
      collector_.AddPath(blank == std::string_view::npos ? std::string_view()
                                                         : data->substr(blank + 1));
      ArticleRead();
    }
    End(ArticlePathsOutcome::kRead);
  }

  // Asks for the head of each article, up to kHeadsInFlight commands ahead of the replies, sent
  // in batches: one at a time, many servers take a delayed acknowledgement (about 40 ms) per
  // article.
  void ReadHeads() {
    group_.method = PathMethod::kHead;
    int64_t sent = 0;
    for (int64_t answered = 0; answered < group_.wanted; ++answered) {
      if (stopped_()) {
        End(ArticlePathsOutcome::kStopped);
        return;
      }
      if (sent - answered <= kHeadsInFlight / 2 && !SendHeads(answered, &sent))
        return;
      if (!ReadReply())
        return;
      const std::optional<int32_t> code = ReplyCode(line_);
      if (code == kHeadFollows) {
        if (!ReadHead())
          return;
        ArticleRead();
      } else if (code == kNoSuchArticle || code == kNoArticleInRange) {
        continue;  // a gap in the numbers
      } else {
        End(code == kLoginWanted          ? ArticlePathsOutcome::kLoginWanted
            : code && LacksCommand(*code) ? ArticlePathsOutcome::kLacksHeaders
                                          : ArticlePathsOutcome::kUnanswered,
            line_);
        return;
      }
    }
    End(ArticlePathsOutcome::kRead);
  }

  // Sends HEAD for the articles from `*sent` on, until kHeadsInFlight are unanswered, in one
  // send so that they leave together. False when the conversation ended.
  bool SendHeads(int64_t answered, int64_t* sent) {
    std::string commands;
    for (; *sent < group_.wanted && *sent - answered < kHeadsInFlight; ++*sent)
      commands += (commands.empty() ? "HEAD " : "\r\nHEAD ") + std::to_string(low_ + *sent);
    if (!commands.empty() && !connection_.SendLine(commands))
      return Broken();
    return true;
  }

  // Reads one article's header lines up to the end line and adds its Path, unfolded, when it
  // has one. False when the conversation ended.
  bool ReadHead() {
    std::optional<std::string> path;
    bool in_path = false;  // the last field was the Path: a continuation line belongs to it
    while (true) {
      if (stopped_())
        return End(ArticlePathsOutcome::kStopped);
      if (!ReadReply())
        return false;
      const std::optional<std::string_view> data = DataLine(line_);
      if (!data)
        break;
      const bool continuation = !data->empty() && (data->front() == ' ' || data->front() == '\t');
      if (continuation && in_path) {
        if (path->size() + data->size() > LineConnection::kMaxLineBytes) {
          talking_ = false;
          return End(ArticlePathsOutcome::kFailed);  // an over-long line, as a read would say
        }
        *path += *data;
        continue;
      }
      in_path = !continuation && !path && IsPathField(*data);
      if (in_path)
        path = std::string(data->substr(5));
    }
    if (path)
      collector_.AddPath(*path);
    return true;
  }

  void ArticleRead() {
    ++group_.read;
    Report();
  }

  void Report() {
    if (progress_) {
      progress_(ArticlePathsProgress{group_.read, group_.wanted, collector_.servers().size(),
                                     group_index_});
    }
  }

  LineConnection& connection_;
  const ArticlePathsRequest& request_;
  PathServerCollector& collector_;
  const std::function<bool()>& stopped_;
  const std::function<void(const ArticlePathsProgress&)>& progress_;
  GroupPaths group_;          // the group being read (before the first: the conversation's end)
  size_t group_index_ = 0;    // its index in request_.groups
  std::string line_;          // the line read last
  bool out_of_step_ = false;  // a listing was left unread: no further command can be answered
  bool talking_ = false;      // greeted, and no read or send has failed since: QUIT may be sent
  int64_t low_ = 0;           // the first article number asked about (when wanted > 0)
  int64_t high_ = 0;          // the last one
};

}  // namespace

std::string ArticlePathsStatusText(const std::string& group, const ArticlePathsProgress& progress) {
  return "Reading " + group + ": " + std::to_string(progress.read) + " of " +
         std::to_string(progress.wanted) + " articles, " + std::to_string(progress.servers) +
         " servers";
}

namespace {

// The verdict in front of an end text.
std::string EndVerdict(const ArticlePathsResult& result) {
  const std::string reply = result.reply.empty() ? "" : " (" + result.reply + ")";
  switch (result.outcome) {
    case ArticlePathsOutcome::kRead:
    case ArticlePathsOutcome::kNoSuchGroup:
      return "Done";
    case ArticlePathsOutcome::kNoConnection:
      return "No connection";
    case ArticlePathsOutcome::kRefused:
      return "Refused" + reply;
    case ArticlePathsOutcome::kLoginWanted:
      return "The server wants a login" + reply;
    case ArticlePathsOutcome::kUnanswered:
      return "Unexpected reply" + reply;
    case ArticlePathsOutcome::kLacksHeaders:
      return "The server offers no headers" + reply;
    case ArticlePathsOutcome::kFailed:
      return "Connection lost or timed out";
    case ArticlePathsOutcome::kStopped:
      return "Stopped";
  }
  return "Failed";
}

}  // namespace

std::string ArticlePathsEndText(const ArticlePathsResult& result, size_t servers) {
  std::string text = EndVerdict(result) + ": " + std::to_string(result.read) + " articles read, " +
                     std::to_string(servers) + " servers";
  std::string missing;
  for (const GroupPaths& group : result.groups) {
    if (group.outcome == ArticlePathsOutcome::kNoSuchGroup)
      missing += (missing.empty() ? "" : ", ") + group.group;
  }
  if (!missing.empty())
    text += "; no such group: " + missing;
  return text;
}

std::vector<std::string> SplitNewsgroups(std::string_view text) {
  std::vector<std::string> groups;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of(", \t", at);
    const std::string_view group = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end())
      groups.emplace_back(group);
    if (end == std::string_view::npos)
      break;
    at = end + 1;
  }
  return groups;
}

std::optional<int64_t> ReadArticleCount(std::string_view text) {
  constexpr int64_t kMost = 1000000000;
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return std::nullopt;
  const size_t last = text.find_last_not_of(" \t");
  const std::optional<int64_t> count = ParseArticleNumber(text.substr(first, last - first + 1));
  if (!count || *count < 1 || *count > kMost)
    return std::nullopt;
  return count;
}

bool GoesOnToNextGroup(ArticlePathsOutcome outcome) {
  return outcome == ArticlePathsOutcome::kRead || outcome == ArticlePathsOutcome::kNoSuchGroup;
}

bool LacksCommand(int32_t code) {
  return code == 500 || code == 501 || code == 503;
}

ArticlePathsResult ReadArticlePaths(
    LineConnection& connection, const ArticlePathsRequest& request, PathServerCollector& collector,
    const std::function<bool()>& stopped,
    const std::function<void(const ArticlePathsProgress&)>& progress) {
  return Conversation(connection, request, collector, stopped, progress).Run();
}

}  // namespace orvandel
