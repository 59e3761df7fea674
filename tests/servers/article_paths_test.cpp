// Reading the Path headers of a group's newest articles against scripted fake servers: each way
// of asking and its fallbacks, logins, groups that are not there, hostile replies, Stop and the
// read time-out.
#include "app/servers/article_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_nntp_server.h"

// Table rows leave their trailing fields at the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace orvandel {
namespace {

using test_support::FakeEnd;
using test_support::FakeLine;
using test_support::FakeLines;
using test_support::FakeNntpServer;
using test_support::FakeReply;
using test_support::FakeSilence;
using test_support::NntpScript;
using Names = std::vector<std::string>;
using Commands = std::vector<std::string>;

// A group's articles as a fake server offers them, and how it answers each way of asking.
struct FakeGroup {
  // The numbers after the code are count, lowest and highest article. They decide the range asked
  // for: with a highest of 5 and three articles wanted, the commands in the table below name 3-5.
  std::string selected = "211 5 1 5 alt.test";   // the reply to GROUP alt.test
  // A number left out is a gap: listings pass over it and HEAD answers 423 for it. The map keeps
  // the numbers ascending, so listings come out in article order.
  std::map<int64_t, std::string> paths;          // article number -> its Path
  // A value starting with "22" leads into a listing; anything else is sent as a lone line, which
  // is how the cases below provoke a fallback or an early end.
  std::string hdr = "225 Headers follow";        // another code: the only reply to HDR
  std::string xhdr = "221 Path header follows";  // another code: the only reply to XHDR
  // Compared as a whole, unlike `hdr` and `xhdr`: anything but exactly "221" is sent unchanged for
  // each HEAD, whichever article it names.
  std::string head = "221";                      // another code: the only reply to HEAD
};

// Each path carries something that must not turn into a server name: the last entry, ".POSTED",
// the empty entry in "!!", the bare address 10.0.0.5. "FOUR.example" is expected back in lower
// case, and three.example, in articles 3 and 4, only once.
std::map<int64_t, std::string> FivePaths() {
  return {{1, "root.example!one.example!not-for-mail"},
          {2, "root.example!two.example!not-for-mail"},
          {3, "root.example!three.example!.POSTED!not-for-mail"},
          {4, "root.example!!FOUR.example!three.example!not-for-mail"},
          {5, "root.example!five.example!10.0.0.5!not-for-mail"}};
}

// "HDR Path a-b" -> a, b.
std::pair<int64_t, int64_t> RangeOf(const std::string& command) {
  // Taking what follows the last space makes this work for both HDR and XHDR, whose commands
  // differ before the range.
  const std::string range = command.substr(command.rfind(' ') + 1);
  // A command with a single number has no dash; `dash` is then npos, and npos + 1 wraps to 0, so
  // both ends become that number.
  const size_t dash = range.find('-');
  // stoll keeps article numbers beyond 32 bits whole. It throws on a range that does not start
  // with a number, so a malformed command does not pass as an empty listing.
  return {std::stoll(range.substr(0, dash)), std::stoll(range.substr(dash + 1))};
}

// Builds the reply to HDR and XHDR alike, as their listings differ here only in the first line:
// "number path" for each article in the range, then the closing dot.
FakeReply HeaderListing(const FakeGroup& group, const std::string& first_line,
                        const std::string& command) {
  // The prefix "22" covers both 225 for HDR and 221 for XHDR. Replies such as "420 no articles" or
  // "500 What?" are single lines, with no listing or closing dot after them.
  if (first_line.rfind("22", 0) != 0)
    return FakeLine(first_line);
  const auto [low, high] = RangeOf(command);
  std::vector<std::string> lines{first_line};
  for (const auto& [number, path] : group.paths) {
    // Both ends belong to the range: 3-5 lists articles 3, 4 and 5.
    if (number >= low && number <= high)
      lines.push_back(std::to_string(number) + " " + path);
  }
  // The lone dot ends a multi-line reply in NNTP. Without it the reader would go on waiting for
  // lines until its time-out.
  lines.push_back(".");
  return FakeLines(lines);
}

// Answers one HEAD with a small header block in which Path stands between other fields, so the
// reader has to pick it out rather than take the first line.
FakeReply Head(const FakeGroup& group, int64_t number) {
  if (group.head != "221")
    return FakeLine(group.head);
  // The refusal above comes first, so a server without HEAD refuses even the numbers it has no
  // article for. Past that, a missing number is a gap and gets 423, which the reader is expected
  // to skip without ending the run.
  const auto found = group.paths.find(number);
  if (found == group.paths.end())
    return FakeLine("423 no such article");
  const std::string id = "<" + std::to_string(number) + "@fake.test>";
  // A path may itself contain CRLF and white space; it then goes out as a folded field, which the
  // folding tests rely on.
  return FakeLines({"221 " + std::to_string(number) + " " + id, "From: someone@fake.test",
                    "Path: " + found->second, "Subject: article", "Message-ID: " + id, "."});
}

// Turns a group into a server script. GROUP is answered from `script.groups`, the header commands
// and QUIT from `script.custom`.
NntpScript ScriptOf(const FakeGroup& group) {
  NntpScript script;
  script.groups["alt.test"] = FakeLine(group.selected);
  // The group is captured by copy, because the script is used after the caller's group, often a
  // temporary, is gone.
  script.custom = [group](const std::string& command) -> std::optional<FakeReply> {
    // rfind with position 0 matches at the start only, so "XHDR Path 3-5" is not taken for HDR
    // although it contains "HDR ".
    if (command.rfind("HDR ", 0) == 0)
      return HeaderListing(group, group.hdr, command);
    if (command.rfind("XHDR ", 0) == 0)
      return HeaderListing(group, group.xhdr, command);
    // The number starts after the five characters of "HEAD ".
    if (command.rfind("HEAD ", 0) == 0)
      return Head(group, std::stoll(command.substr(5)));
    if (command == "QUIT")
      return FakeLine("205 bye", FakeEnd::kClose);
    // No value means that this function has no answer of its own; GROUP takes this way and gets
    // the reply set in `script.groups`.
    return std::nullopt;
  };
  return script;
}

// What one run leaves behind, seen from both ends: the reader's result, server names and progress
// calls, and the commands and connections the fake server counted.
struct PathRun {
  ArticlePathsResult result;
  Names names;
  Commands commands;
  std::vector<ArticlePathsProgress> progress;
  int connections = 0;
};

// Runs one whole read of a single group against a fresh fake server. The defaults ask for three
// articles, so a group of 1 to 5 is read from 3 on, since 5 - 3 + 1 = 3.
PathRun ReadFrom(const NntpScript& script, int64_t articles = 3, int64_t timeout_ms = 2000,
                 std::string group = "alt.test") {
  FakeNntpServer server(script);
  LineConnection connection;
  ArticlePathsRequest request;
  request.host = "127.0.0.1";
  request.port = server.port();
  request.groups = {std::move(group)};
  request.articles = articles;
  request.read_timeout_ms = timeout_ms;
  PathServerCollector collector;
  PathRun run;
  // This call blocks until the run is over. Its stop function answers false throughout, so the run
  // ends through the server's replies, a failure or the time-out.
  run.result = ReadArticlePaths(
      connection, request, collector, [] { return false; },
      [&run](const ArticlePathsProgress& progress) { run.progress.push_back(progress); });
  // The names are taken in the collector's order, which the tests expect to be that of first
  // appearance.
  for (const PathServer& found : collector.servers())
    run.names.push_back(found.name);
  // Must come before the commands are taken: the reader can be done while the server has yet to
  // read the last ones, such as QUIT, and the list would then vary from run to run.
  server.WaitAllClosed();
  run.commands = server.commands();
  run.connections = server.connections();
  return run;
}

// One row of the table below. The rows fill the fields by position, so a new field belongs at the
// end; anywhere else it would shift the values of the existing rows.
struct ConversationCase {
  const char* name;
  FakeGroup group;
  ArticlePathsOutcome outcome;
  PathMethod method;
  // The full list in order, QUIT included, unless `heads_ahead` is set; then it is only the
  // certain beginning.
  Commands commands;
  // Each server once, in order of first appearance.
  Names names;
  // Articles that counted as read, which can be fewer than `wanted` when there are gaps.
  int64_t read = 0;
  // The number the run set out to read, after the group's own size has capped it: 500 asked of a
  // group of five gives 5. It stays 0 when the group could not be selected.
  int64_t wanted = 3;
  // The server's line that ended the run early, unchanged. It stays empty after a read that ended
  // well, even one that met "420 no articles".
  std::string reply;
  int64_t articles = 3;
  // The conversation ended while HEADs sent ahead were unanswered: the server may or may not
  // have read them, and QUIT, before the connection went.
  bool heads_ahead = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct. It must stay in the namespace of ConversationCase to be
// found.
void PrintTo(const ConversationCase& c, std::ostream* out) {
  *out << c.name;
}

// Takes the group by value, so `kFive` stays as it is for the other rows. `change` is a plain
// function pointer, which means the lambdas passed in cannot capture anything.
FakeGroup With(FakeGroup group, void (*change)(FakeGroup&)) {
  change(group);
  return group;
}

// Sets the first two fields only; the default replies remain, so this server offers HDR, XHDR and
// HEAD.
const FakeGroup kFive{"211 5 1 5 alt.test", FivePaths()};
// The names from articles 3 to 5. Article 3 gives root and three, article 4 adds four, article 5
// adds five; one.example and two.example stand in the older articles, which are not read.
const Names kNewestThree = {"root.example", "three.example", "four.example", "five.example"};

class Conversation : public ::testing::TestWithParam<ConversationCase> {};

// Runs one row and compares both the reader's result and the exact conversation, so an extra or
// missing command fails even when the names come out right.
TEST_P(Conversation, EndsAsExpected) {
  const ConversationCase& c = GetParam();
  const PathRun run = ReadFrom(ScriptOf(c.group), c.articles);
  EXPECT_EQ(run.result.outcome, c.outcome);
  EXPECT_EQ(run.result.method, c.method);
  if (c.heads_ahead) {
    // An ASSERT, not an EXPECT: with fewer commands than expected, the iterator range below would
    // run past the end of the list.
    ASSERT_GE(run.commands.size(), c.commands.size());
    EXPECT_EQ(Commands(run.commands.begin(), run.commands.begin() + c.commands.size()), c.commands);
    // What follows the certain beginning depends on timing. It may be empty, but may hold nothing
    // except further HEADs and the QUIT.
    for (size_t i = c.commands.size(); i < run.commands.size(); ++i) {
      EXPECT_TRUE(run.commands[i].rfind("HEAD ", 0) == 0 || run.commands[i] == "QUIT")
          << run.commands[i];
    }
  } else {
    EXPECT_EQ(run.commands, c.commands);
  }
  EXPECT_EQ(run.names, c.names);
  EXPECT_EQ(run.result.read, c.read);
  EXPECT_EQ(run.result.wanted, c.wanted);
  EXPECT_EQ(run.result.reply, c.reply);
  EXPECT_EQ(run.connections, 1) << "one connection, never retried";
}

// The rows pin down which replies lead to the next way of asking. 500, 501 and 503 do, from HDR to
// XHDR to HEAD. 480, 502 and an unreadable line end the run with that reply, and 420 counts as a
// read of nothing. The row names become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Servers, Conversation,
    ::testing::Values(
        ConversationCase{"Hdr",
                         kFive,
                         ArticlePathsOutcome::kRead,
                         PathMethod::kHdr,
                         {"GROUP alt.test", "HDR Path 3-5", "QUIT"},
                         kNewestThree,
                         3},
        ConversationCase{"HdrOfFewerArticlesThanAskedFor",
                         kFive,
                         ArticlePathsOutcome::kRead,
                         PathMethod::kHdr,
                         {"GROUP alt.test", "HDR Path 1-5", "QUIT"},
                         {"root.example", "one.example", "two.example", "three.example",
                          "four.example", "five.example"},
                         5,
                         5,
                         "",
                         500},
        ConversationCase{"XhdrOnly",
                         With(kFive, [](FakeGroup& g) { g.hdr = "500 What?"; }),
                         ArticlePathsOutcome::kRead,
                         PathMethod::kXhdr,
                         {"GROUP alt.test", "HDR Path 3-5", "XHDR Path 3-5", "QUIT"},
                         kNewestThree,
                         3},
        ConversationCase{"HdrNotOfferedFor503",
                         With(kFive, [](FakeGroup& g) { g.hdr = "503 not offered"; }),
                         ArticlePathsOutcome::kRead,
                         PathMethod::kXhdr,
                         {"GROUP alt.test", "HDR Path 3-5", "XHDR Path 3-5", "QUIT"},
                         kNewestThree,
                         3},
        ConversationCase{"HeadOnly",
                         With(kFive,
                              [](FakeGroup& g) {
                                // A syntax error counts like an unknown command here: HDR gets
                                // 501, XHDR is tried next, and its 500 leads on to HEAD.
                                g.hdr = "501 syntax error";
                                g.xhdr = "500 unknown command";
                              }),
                         ArticlePathsOutcome::kRead,
                         PathMethod::kHead,
                         {"GROUP alt.test", "HDR Path 3-5", "XHDR Path 3-5", "HEAD 3", "HEAD 4",
                          "HEAD 5", "QUIT"},
                         kNewestThree,
                         3},
        ConversationCase{"HeadSkipsGaps",
                         With(kFive,
                              [](FakeGroup& g) {
                                g.hdr = g.xhdr = "500 unknown command";
                                // HEAD 4 now gets 423. The run goes on to HEAD 5 and ends with 2
                                // articles read of 3 wanted; four.example is missing because only
                                // article 4 names it.
                                g.paths.erase(4);
                              }),
                         ArticlePathsOutcome::kRead,
                         PathMethod::kHead,
                         {"GROUP alt.test", "HDR Path 3-5", "XHDR Path 3-5", "HEAD 3", "HEAD 4",
                          "HEAD 5", "QUIT"},
                         {"root.example", "three.example", "five.example"},
                         2},
        ConversationCase{"LacksEveryWay",
                         With(kFive, [](FakeGroup& g) { g.hdr = g.xhdr = g.head = "500 unknown"; }),
                         ArticlePathsOutcome::kLacksHeaders,
                         PathMethod::kHead,
                         {"GROUP alt.test", "HDR Path 3-5", "XHDR Path 3-5", "HEAD 3"},
                         {},
                         0,
                         3,
                         "500 unknown",
                         3,
                         true},
        ConversationCase{
            "LoginWantedForTheGroup",
            With(kFive, [](FakeGroup& g) { g.selected = "480 authentication required"; }),
            ArticlePathsOutcome::kLoginWanted,
            PathMethod::kNone,
            {"GROUP alt.test", "QUIT"},
            {},
            0,
            0,
            "480 authentication required"},
        ConversationCase{"LoginWantedForHdr",
                         With(kFive, [](FakeGroup& g) { g.hdr = "480 login first"; }),
                         ArticlePathsOutcome::kLoginWanted,
                         PathMethod::kHdr,
                         {"GROUP alt.test", "HDR Path 3-5", "QUIT"},
                         {},
                         0,
                         3,
                         "480 login first"},
        ConversationCase{"LoginWantedForHead",
                         With(kFive,
                              [](FakeGroup& g) {
                                g.hdr = g.xhdr = "500 unknown";
                                // This meets the first HEAD, when HEAD 4 and HEAD 5 may already be
                                // on their way. The row therefore lists only HEAD 3 and sets
                                // `heads_ahead`.
                                g.head = "480 login first";
                              }),
                         ArticlePathsOutcome::kLoginWanted,
                         PathMethod::kHead,
                         {"GROUP alt.test", "HDR Path 3-5", "XHDR Path 3-5", "HEAD 3"},
                         {},
                         0,
                         3,
                         "480 login first",
                         3,
                         true},
        ConversationCase{"NoSuchGroup",
                         With(kFive, [](FakeGroup& g) { g.selected = "411 no such group"; }),
                         ArticlePathsOutcome::kNoSuchGroup,
                         PathMethod::kNone,
                         {"GROUP alt.test", "QUIT"},
                         {},
                         0,
                         0,
                         "411 no such group"},
        ConversationCase{"EmptyGroup",
                         With(kFive, [](FakeGroup& g) { g.selected = "211 0 1 0 alt.test"; }),
                         ArticlePathsOutcome::kRead,
                         PathMethod::kNone,
                         {"GROUP alt.test", "QUIT"},
                         {},
                         0,
                         0},
        ConversationCase{"NoArticleInRange",
                         With(kFive, [](FakeGroup& g) { g.hdr = "420 no articles"; }),
                         ArticlePathsOutcome::kRead,
                         PathMethod::kHdr,
                         {"GROUP alt.test", "HDR Path 3-5", "QUIT"},
                         {},
                         0},
        ConversationCase{"NoneAskedFor",
                         kFive,
                         ArticlePathsOutcome::kRead,
                         PathMethod::kNone,
                         {"GROUP alt.test", "QUIT"},
                         {},
                         0,
                         0,
                         "",
                         0},
        ConversationCase{"ArticleNumbersBeyond32Bits",
                         FakeGroup{"211 3 4294967296 4294967298 alt.test",
                                   {{4294967297, "big.example!x"}, {4294967298, "big.example!x"}}},
                         ArticlePathsOutcome::kRead,
                         PathMethod::kHdr,
                         {"GROUP alt.test", "HDR Path 4294967297-4294967298", "QUIT"},
                         {"big.example"},
                         2,
                         2,
                         "",
                         2},
        ConversationCase{"UnreadableGroupReply",
                         With(kFive, [](FakeGroup& g) { g.selected = "211 five 1 5 alt.test"; }),
                         ArticlePathsOutcome::kUnanswered,
                         PathMethod::kNone,
                         {"GROUP alt.test", "QUIT"},
                         {},
                         0,
                         0,
                         "211 five 1 5 alt.test"},
        ConversationCase{"JunkForHdr",
                         With(kFive, [](FakeGroup& g) { g.hdr = "\x01junk\xff"; }),
                         ArticlePathsOutcome::kUnanswered,
                         PathMethod::kHdr,
                         {"GROUP alt.test", "HDR Path 3-5", "QUIT"},
                         {},
                         0,
                         3,
                         "\x01junk\xff"},
        ConversationCase{"AccessDeniedIsNoFallback",
                         With(kFive, [](FakeGroup& g) { g.hdr = "502 access denied"; }),
                         ArticlePathsOutcome::kUnanswered,
                         PathMethod::kHdr,
                         {"GROUP alt.test", "HDR Path 3-5", "QUIT"},
                         {},
                         0,
                         3,
                         "502 access denied"}),
    [](const ::testing::TestParamInfo<ConversationCase>& info) { return info.param.name; });

// Sends a listing mixed with lines that do not belong to the range 3-5 and checks that they
// neither count nor add names, and that the run still ends well.
TEST(ArticlePaths, ListingLinesAboutOtherArticlesAreSkipped) {
  NntpScript script = ScriptOf(kFive);
  // The init-capture copies the old function before the assignment replaces it. Captured by
  // reference, `inner` would be the new function and would call itself without end.
  script.custom = [inner = script.custom](const std::string& command) -> std::optional<FakeReply> {
    if (command.rfind("HDR ", 0) == 0) {
      // "junk" has no number, 1 lies below the range, 9 above it, and -4 is no article number. The
      // bare "5" is in the range and counts as read, but gives no name.
      return FakeLines({"225 Headers follow", "junk", "1 old.example!x", "9 future.example!x",
                        "-4 minus.example!x", "4 four.example!x", "5", "."});
    }
    return inner(command);
  };
  const PathRun run = ReadFrom(script);
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kRead);
  EXPECT_EQ(run.result.read, 2);  // 4, and 5 without a Path
  EXPECT_EQ(run.names, (Names{"four.example"}));
}

TEST(ArticlePaths, ReportsProgressAfterTheGroupAndEachArticle) {
  const PathRun run = ReadFrom(ScriptOf(kFive));
  ASSERT_EQ(run.progress.size(), 5u);  // GROUP, three articles, the end
  // Pairs of articles read and servers known. Article 3 brings two names, articles 4 and 5 one new
  // name each, as root.example and three.example are known by then. The last call repeats the
  // final state.
  const std::vector<std::pair<int64_t, size_t>> expected = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {3, 4}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(run.progress[i].read, expected[i].first) << i;
    // The wanted number is already right in the first call, before any article has been read.
    EXPECT_EQ(run.progress[i].wanted, 3) << i;
    EXPECT_EQ(run.progress[i].servers, expected[i].second) << i;
  }
}

// The three numbers are filled by position as read, wanted and servers; distinct values make a
// mix-up show in the text.
TEST(ArticlePaths, StatusText) {
  EXPECT_EQ(ArticlePathsStatusText("alt.test", {120, 500, 37}),
            "Reading alt.test: 120 of 500 articles, 37 servers");
}

// Checks the closing text for each way a run can end. The counts appear in each of them, since a
// run that fails half-way still has what it read until then.
TEST(ArticlePaths, EndText) {
  // Fixes the count at 120 so that the cases differ only in outcome, reply and groups. The number
  // of servers is no part of the result and is passed in separately.
  auto result = [](ArticlePathsOutcome outcome, std::string reply, std::vector<GroupPaths> groups) {
    ArticlePathsResult r;
    r.outcome = outcome;
    r.reply = std::move(reply);
    r.read = 120;
    r.groups = std::move(groups);
    return r;
  };
  GroupPaths missing;
  missing.group = "alt.none";
  missing.outcome = ArticlePathsOutcome::kNoSuchGroup;
  GroupPaths read;
  read.group = "alt.test";
  read.outcome = ArticlePathsOutcome::kRead;
  // A missing group is named once for each time it stands in the list, so two entries give
  // "alt.none, alt.none". A run whose only group is missing still says "Done" and leaves out the
  // 411 line, whereas a refusal, a wanted login or an unexpected reply is quoted in brackets.
  const std::vector<std::pair<ArticlePathsResult, std::string>> cases = {
      {result(ArticlePathsOutcome::kRead, "", {read}), "Done: 120 articles read, 37 servers"},
      {result(ArticlePathsOutcome::kRead, "", {missing, read, missing}),
       "Done: 120 articles read, 37 servers; no such group: alt.none, alt.none"},
      {result(ArticlePathsOutcome::kNoSuchGroup, "411 no such group", {missing}),
       "Done: 120 articles read, 37 servers; no such group: alt.none"},
      {result(ArticlePathsOutcome::kLoginWanted, "480 authentication required", {}),
       "The server wants a login (480 authentication required): 120 articles read, 37 servers"},
      {result(ArticlePathsOutcome::kStopped, "", {read}), "Stopped: 120 articles read, 37 servers"},
      {result(ArticlePathsOutcome::kNoConnection, "", {}),
       "No connection: 120 articles read, 37 servers"},
      {result(ArticlePathsOutcome::kRefused, "502 go away", {}),
       "Refused (502 go away): 120 articles read, 37 servers"},
      {result(ArticlePathsOutcome::kUnanswered, "999 what", {read}),
       "Unexpected reply (999 what): 120 articles read, 37 servers"},
      {result(ArticlePathsOutcome::kLacksHeaders, "500 no", {read}),
       "The server offers no headers (500 no): 120 articles read, 37 servers"},
      {result(ArticlePathsOutcome::kFailed, "", {read}),
       "Connection lost or timed out: 120 articles read, 37 servers"},
  };
  for (const auto& [r, text] : cases)
    EXPECT_EQ(ArticlePathsEndText(r, 37), text);
}

// Commas, spaces and tabs separate names in any mix, and empty pieces vanish. A repeated name
// keeps its first place only: the second alt.test in the long example is dropped.
TEST(ArticlePaths, TypedNewsgroups) {
  const std::vector<std::pair<std::string, Names>> cases = {
      {"alt.test", {"alt.test"}},
      {" alt.test, comp.test\talt.test ,,misc.test ", {"alt.test", "comp.test", "misc.test"}},
      {"", {}},
      {" , \t", {}},
  };
  for (const auto& [typed, groups] : cases)
    EXPECT_EQ(SplitNewsgroups(typed), groups) << typed;
}

// Accepts plain digits from 1 to 1000000000 with blanks around them. A sign is refused, even "+",
// as is trailing text. The twenty nines do not fit 64 bits and must give no value rather than a
// wrapped one.
TEST(ArticlePaths, TypedArticleCounts) {
  const std::vector<std::pair<std::string, std::optional<int64_t>>> cases = {
      {"500", 500},
      {" 10000 ", 10000},
      {"1", 1},
      {"1000000000", 1000000000},
      {"1000000001", std::nullopt},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"5x", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [typed, count] : cases)
    EXPECT_EQ(ReadArticleCount(typed), count) << typed;
}

// The Path arrives in three lines, one continued with a tab and one with a space. The joined field
// must give three clean names without the white space of the folds.
TEST(ArticlePaths, HeadUnfoldsAFoldedPath) {
  FakeGroup group = With(kFive, [](FakeGroup& g) { g.hdr = g.xhdr = "500 unknown"; });
  group.paths = {{5, "root.example!\r\n\tfolded.example!\r\n next.example!not-for-mail"}};
  // With one article wanted, the range is 5-5, the one number this group still has a path for.
  const PathRun run = ReadFrom(ScriptOf(group), 1);
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kRead);
  EXPECT_EQ(run.names, (Names{"root.example", "folded.example", "next.example"}));
}

TEST(ArticlePaths, HeadTakesThePathFieldInAnyCaseAndOnlyIt) {
  NntpScript script = ScriptOf(With(kFive, [](FakeGroup& g) { g.hdr = g.xhdr = "500 x"; }));
  script.custom = [inner = script.custom](const std::string& command) -> std::optional<FakeReply> {
    if (command == "HEAD 5") {
      // Three traps surround the real field: "X-Path" only ends in the right name, the line
      // starting with a space continues References though it looks like a path, and "..dotted"
      // starts with a dot without being the end of the reply.
      return FakeLines({"221 5 <5@fake.test>", "X-Path: x.example!not-for-mail",
                        "References: <a@b>", " news.example!cont.example!x",
                        "PATH: root.example!head.example!x", "..dotted: y", "."});
    }
    return inner(command);
  };
  const PathRun run = ReadFrom(script, 1);
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kRead);
  EXPECT_EQ(run.names, (Names{"root.example", "head.example"}));
}

// A greeting that refuses service ends the run before any group is asked for; QUIT is the one
// command still sent, and the greeting is kept as the reply.
TEST(ArticlePaths, RefusedGreeting) {
  NntpScript script = ScriptOf(kFive);
  script.greeting = FakeLine("502 no permission");
  const PathRun run = ReadFrom(script);
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kRefused);
  EXPECT_EQ(run.result.reply, "502 no permission");
  EXPECT_EQ(run.commands, (Commands{"QUIT"}));
}

TEST(ArticlePaths, AnEndlessListingEndsAfterTheLinesAskedFor) {
  NntpScript script = ScriptOf(kFive);
  script.custom = [inner = script.custom](const std::string& command) -> std::optional<FakeReply> {
    if (command.rfind("HDR ", 0) == 0) {
      // This reply repeats without ever sending the closing dot. The reader has to stop by itself
      // once it has the three lines it asked for.
      return FakeReply{"225 Headers follow\r\n3 a.example!x\r\n", FakeEnd::kRepeat};
    }
    return inner(command);
  };
  const PathRun run = ReadFrom(script, 3, 2000);
  // kRead shows that the count ended the read; had it waited for the dot until the time-out, the
  // outcome would be kFailed.
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kRead);
  EXPECT_EQ(run.names, (Names{"a.example"}));
}

TEST(ArticlePaths, AnOverLongLineFailsTheRead) {
  NntpScript script = ScriptOf(kFive);
  script.custom = [inner = script.custom](const std::string& command) -> std::optional<FakeReply> {
    if (command.rfind("HDR ", 0) == 0) {
      // Apart from its length the reply is complete, with line end and closing dot. The line is "3
      // " plus kMaxLineBytes + 10 letters, so the failure can come only from the limit.
      return FakeReply{"225 Headers follow\r\n3 " +
                       std::string(LineConnection::kMaxLineBytes + 10, 'a') + "\r\n.\r\n"};
    }
    return inner(command);
  };
  const PathRun run = ReadFrom(script);
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kFailed);
  EXPECT_EQ(run.result.read, 0);
}

// The limit also holds for a field put together from several lines; otherwise a server could make
// it grow without end in lines that are each short enough.
TEST(ArticlePaths, AnOverLongFoldedPathFailsTheArticle) {
  FakeGroup group = With(kFive, [](FakeGroup& g) { g.hdr = g.xhdr = "500 unknown"; });
  std::string path = "root.example!";
  const std::string fold = "\r\n " + std::string(60000, 'a') + ".example!";
  // Each round adds 60012 bytes, which travel as a line of 60010 before its CRLF. The case is
  // about the joined length only as long as one such line stays below kMaxLineBytes.
  while (path.size() <= LineConnection::kMaxLineBytes)
    path += fold;
  group.paths = {{5, path + "x"}};
  const PathRun run = ReadFrom(ScriptOf(group), 1);
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kFailed);
  // No part of the path is used, not even root.example, which came in whole before the limit was
  // passed.
  EXPECT_TRUE(run.names.empty());
}

// When the connection ends before the closing dot the run has failed, but the article that arrived
// still counts and its server stays in the collector.
TEST(ArticlePaths, AServerThatClosesMidListingFails) {
  NntpScript script = ScriptOf(kFive);
  script.custom = [inner = script.custom](const std::string& command) -> std::optional<FakeReply> {
    if (command.rfind("HDR ", 0) == 0)
      return FakeReply{"225 Headers follow\r\n3 a.example!x\r\n", FakeEnd::kClose};
    return inner(command);
  };
  const PathRun run = ReadFrom(script);
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kFailed);
  EXPECT_EQ(run.result.read, 1);
  EXPECT_EQ(run.names, (Names{"a.example"}));
}

TEST(ArticlePaths, ASilentServerTimesOut) {
  NntpScript script = ScriptOf(kFive);
  script.custom = [inner = script.custom](const std::string& command) -> std::optional<FakeReply> {
    // The server sends one article and then keeps the connection open without a word, so neither a
    // dot nor a close can end the wait.
    if (command.rfind("HDR ", 0) == 0)
      return FakeReply{"225 Headers follow\r\n3 a.example!x\r\n", FakeEnd::kStall};
    return inner(command);
  };
  // 200 ms instead of the usual 2000 keeps the test short, as it has to sit out the whole
  // time-out.
  const PathRun run = ReadFrom(script, 3, 200);
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kFailed);
  EXPECT_EQ(run.result.read, 1);
}

TEST(ArticlePaths, NoServerNoConnection) {
  uint16_t port = 0;
  {
    // The server lives just long enough to be given a port. After the block nothing listens there,
    // so connecting fails without guessing an unused port number.
    FakeNntpServer gone;
    port = gone.port();
  }
  LineConnection connection;
  PathServerCollector collector;
  // The progress function may be null, as here; the outcome is set without any server having
  // answered.
  const ArticlePathsResult result = ReadArticlePaths(
      connection, ArticlePathsRequest{"127.0.0.1", port, false, {"alt.test"}}, collector,
      [] { return false; }, nullptr);
  EXPECT_EQ(result.outcome, ArticlePathsOutcome::kNoConnection);
}

// A server of several groups, each with its own articles; HDR answers about the group selected.
NntpScript ScriptOfGroups(const std::map<std::string, FakeGroup>& groups) {
  NntpScript script;
  script.groups["alt.locked"] = FakeLine("480 authentication required");
  script.groups["alt.endless"] = FakeLine("211 5 1 5 alt.endless");
  // Written after the two fixed groups, so a given group with one of their names would replace its
  // reply to GROUP.
  for (const auto& [name, group] : groups)
    script.groups[name] = FakeLine(group.selected);
  // Remembers the group selected last. It is shared through a pointer because copies of the
  // script's function must see the same value, and because a lambda that is not mutable can still
  // change it. One value serves the whole script, so it fits a single connection at a time.
  auto selected = std::make_shared<std::string>();
  script.custom = [groups, selected](const std::string& command) -> std::optional<FakeReply> {
    if (command.rfind("GROUP ", 0) == 0) {
      *selected = command.substr(6);
      // The name is noted, but the reply is left to `script.groups`. The note is made even for a
      // group the server then refuses.
      return std::nullopt;
    }
    // Has to be handled apart from the lookup below, as alt.endless is not in `groups`.
    if (command.rfind("HDR ", 0) == 0 && *selected == "alt.endless")
      return FakeReply{"225 Headers follow\r\n3 a.example!x\r\n", FakeEnd::kRepeat};
    const auto group = groups.find(*selected);
    if (command.rfind("HDR ", 0) == 0 && group != groups.end())
      return HeaderListing(group->second, group->second.hdr, command);
    if (command == "QUIT")
      return FakeLine("205 bye", FakeEnd::kClose);
    return std::nullopt;
  };
  return script;
}

// Follows several groups through one connection: a missing group is passed over, while a wanted
// login or an endless listing ends the conversation before the next group. In the first case 3 + 2
// articles are read, and five.example from alt.two adds nothing because alt.test already named it.
TEST(ArticlePaths, GroupsAreReadOneAfterAnotherOverOneConnection) {
  const FakeGroup two{
      "211 2 1 2 alt.two",
      {{1, "root.example!two-a.example!x"}, {2, "root.example!five.example!two-b.example!x"}}};
  struct Case {
    Names groups;
    ArticlePathsOutcome outcome;
    Commands commands;
    std::vector<ArticlePathsOutcome> each;
    Names names;
    int64_t read;
  } cases[] = {
      {{"alt.test", "alt.none", "alt.two"},
       ArticlePathsOutcome::kRead,
       {"GROUP alt.test", "HDR Path 3-5", "GROUP alt.none", "GROUP alt.two", "HDR Path 1-2",
        "QUIT"},
       {ArticlePathsOutcome::kRead, ArticlePathsOutcome::kNoSuchGroup, ArticlePathsOutcome::kRead},
       {"root.example", "three.example", "four.example", "five.example", "two-a.example",
        "two-b.example"},
       5},
      // A login wanted for one group ends the conversation: the next is not asked.
      {{"alt.locked", "alt.test"},
       ArticlePathsOutcome::kLoginWanted,
       {"GROUP alt.locked", "QUIT"},
       {ArticlePathsOutcome::kLoginWanted},
       {},
       0},
      // A listing that does not end is left unread: no reply after it could be told from it.
      {{"alt.endless", "alt.test"},
       ArticlePathsOutcome::kRead,
       {"GROUP alt.endless", "HDR Path 3-5"},
       {ArticlePathsOutcome::kRead},
       {"a.example"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups.front());
    // Each case has its own server and collector, so neither commands nor names carry over from
    // the case before.
    FakeNntpServer server(ScriptOfGroups({{"alt.test", kFive}, {"alt.two", two}}));
    LineConnection connection;
    PathServerCollector collector;
    ArticlePathsRequest request{"127.0.0.1", server.port(), false, c.groups, 3, 2000};
    std::vector<size_t> progress_groups;
    const ArticlePathsResult result = ReadArticlePaths(
        connection, request, collector, [] { return false; },
        [&](const ArticlePathsProgress& progress) {
          // Progress comes several times per group; keeping an index only when it changes leaves
          // the order in which the groups were taken up.
          if (progress_groups.empty() || progress_groups.back() != progress.group)
            progress_groups.push_back(progress.group);
        });
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.read, c.read);
    std::vector<ArticlePathsOutcome> each;
    for (const GroupPaths& group : result.groups)
      each.push_back(group.outcome);
    EXPECT_EQ(each, c.each);
    Names names;
    for (const PathServer& found : collector.servers())
      names.push_back(found.name);
    EXPECT_EQ(names, c.names);
    // One index for each group that has a result: 0, 1, 2 for the first case, which shows that the
    // missing group reports progress too, and just 0 for the others, whose second group is never
    // reached.
    std::vector<size_t> expected_groups;
    for (size_t i = 0; i < c.each.size(); ++i)
      expected_groups.push_back(i);
    EXPECT_EQ(progress_groups, expected_groups);
    server.WaitAllClosed();
    EXPECT_EQ(server.commands(), c.commands);
    EXPECT_EQ(server.connections(), 1);
  }
}

// Forty articles without HDR and XHDR: read by HEAD, a few commands ahead of the replies.
FakeGroup FortyHeadsOnly() {
  FakeGroup group{"211 40 1 40 alt.test"};
  for (int64_t n = 1; n <= 40; ++n)
    group.paths[n] = "root.example!n" + std::to_string(n) + ".example!x";
  group.hdr = group.xhdr = "500 unknown";
  return group;
}

TEST(ArticlePaths, HeadsGoAFewAheadOfTheirReplies) {
  // Asking for 40 lets the run go past any small number of HEADs sent ahead, so replies must be
  // matched to their articles over a long stretch.
  const PathRun run = ReadFrom(ScriptOf(FortyHeadsOnly()), 40);
  EXPECT_EQ(run.result.outcome, ArticlePathsOutcome::kRead);
  EXPECT_EQ(run.result.read, 40);
  // root.example plus one name for each article. Root takes index 0, so article n's own server
  // stands at index n.
  ASSERT_EQ(run.names.size(), 41u);
  for (int n = 1; n <= 40; ++n)
    EXPECT_EQ(run.names[n], "n" + std::to_string(n) + ".example");
  // GROUP, HDR, XHDR, forty HEADs and QUIT make 44. The first HEAD has index 3, hence 2 + n below.
  ASSERT_EQ(run.commands.size(), 44u);
  for (int n = 1; n <= 40; ++n)
    EXPECT_EQ(run.commands[2 + n], "HEAD " + std::to_string(n));
}

// Asks for a stop from the progress call after the second article. That both articles are kept
// shows in the three names: root, n1 and n2.
TEST(ArticlePaths, StopBetweenArticlesSendsNoMoreHeads) {
  FakeNntpServer server(ScriptOf(FortyHeadsOnly()));
  LineConnection connection;
  PathServerCollector collector;
  bool stop = false;
  const ArticlePathsResult result = ReadArticlePaths(
      connection, ArticlePathsRequest{"127.0.0.1", server.port(), false, {"alt.test"}, 40, 2000},
      collector, [&stop] { return stop; },
      [&stop](const ArticlePathsProgress& progress) { stop = progress.read == 2; });
  EXPECT_EQ(result.outcome, ArticlePathsOutcome::kStopped);
  EXPECT_EQ(result.read, 2);
  EXPECT_EQ(collector.servers().size(), 3u);
  server.WaitAllClosed();
  const Commands commands = server.commands();
  // The heads asked before the Stop: the two read and at most the few sent ahead of them.
  const auto heads = std::count_if(commands.begin(), commands.end(),
                                   [](const std::string& c) { return c.rfind("HEAD ", 0) == 0; });
  EXPECT_GE(heads, 2);
  // The upper bound leaves room for the HEADs already sent when the stop came, yet is far below
  // 40, so a reader that sent them in one go would fail here.
  EXPECT_LE(heads, 10);
}

// A stop flag alone cannot wake a reader that waits for bytes, so the other thread also aborts the
// connection. The outcome must then be kStopped, not the kFailed of a lost connection.
TEST(ArticlePaths, StopFromAnotherThreadEndsABlockedReadAtOnce) {
  NntpScript script = ScriptOf(kFive);
  script.custom = [inner = script.custom](const std::string& command) -> std::optional<FakeReply> {
    if (command.rfind("HDR ", 0) == 0)
      return FakeSilence();
    return inner(command);
  };
  FakeNntpServer server(script);
  LineConnection connection;
  PathServerCollector collector;
  std::atomic<bool> stop{false};
  std::atomic<bool> asked{false};
  std::thread stopper([&] {
    // The first progress call comes once the group is selected, so the abort cannot fall into
    // connecting or GROUP.
    while (!asked.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Gives the reader time to send HDR and block on the silent server, the state this test is
    // about.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before the abort: the reader wakes when the connection goes, and must already find the
    // stop flag true to tell a stop from a failure.
    stop = true;
    connection.Abort();
  });
  // No read time-out: only the Stop can end the wait.
  const ArticlePathsResult result = ReadArticlePaths(
      connection, ArticlePathsRequest{"127.0.0.1", server.port(), false, {"alt.test"}, 3, 0},
      collector, [&stop] { return stop.load(); },
      [&asked](const ArticlePathsProgress&) { asked = true; });
  // Needed before the locals go: the thread uses them by reference, and destroying a std::thread
  // that is still joinable ends the program.
  stopper.join();
  EXPECT_EQ(result.outcome, ArticlePathsOutcome::kStopped);
}

// The stop function is true from the start, so the run has to look at it before its first command.
// Unlike after a refused greeting, not even QUIT is sent.
TEST(ArticlePaths, StoppedRightAfterConnectingAsksNothing) {
  FakeNntpServer server(ScriptOf(kFive));
  LineConnection connection;
  PathServerCollector collector;
  const ArticlePathsResult result = ReadArticlePaths(
      connection, ArticlePathsRequest{"127.0.0.1", server.port(), false, {"alt.test"}, 3, 2000},
      collector, [] { return true; }, nullptr);
  EXPECT_EQ(result.outcome, ArticlePathsOutcome::kStopped);
  server.WaitAllClosed();
  EXPECT_TRUE(server.commands().empty());
}

}  // namespace
}  // namespace orvandel
