// The finder in the real window against a real HTTP server on 127.0.0.1: "Search", the labels,
// the harvest into the server list, failures, and "Stop" in every state.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "app/io/server_entry.h"
#include "app/servers/ui/server_finder.h"
#include "app/servers/ui/server_list.h"
#include "app/widgets/sync_label.h"
#include "tests/servers/support/http_server.h"
#include "tests/support/concat.h"
#include "tests/support/gui_test.h"
#include "tests/support/thread_refusal.h"

namespace orvandel {
namespace {

using test_support::HttpRoute;
using test_support::HttpServer;
using test_support::WaitUntil;
using test_support::WindowFixture;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;
using Kind = HttpRoute::Kind;

// With an error status the body is still sent, which lets a test show that links in an error page
// are ignored.
HttpRoute Page(std::string body, int status = 200) {
  HttpRoute route;
  route.body = std::move(body);
  route.status = status;
  return route;
}

// `location` goes into the route as given, so a test can use a bare path as well as a whole
// address.
HttpRoute Redirect(std::string location, int status = 302) {
  HttpRoute route;
  route.kind = Kind::kRedirect;
  route.status = status;
  route.location = std::move(location);
  return route;
}

// A route that sends `first`, then holds `rest` until released (or forever for kNeverAnswer).
HttpRoute Held(const std::string& first, const std::string& rest) {
  HttpRoute route;
  route.kind = Kind::kHold;
  route.body = first + rest;
  // The split lies right behind `first`. When that is made of whole Link lines, they can be
  // harvested while the rest is still held.
  route.sent_bytes = first.size();
  return route;
}

std::string Link(const std::string& host) {
  return "<li><a href=\"news://" + host + "\">" + host + "</a></li>\r\n";
}

// Every text a label is given while it lives, from any thread, in order; the widget itself shows
// only the latest of texts set in quick succession.
class LabelTexts {
 public:
  explicit LabelTexts(SyncLabel& label) {
    // Connected without a receiver object, so Qt calls the lambda directly in the thread that sets
    // the text. No text is lost or merged on the way, and for the same reason the record needs the
    // mutex.
    connection_ = QObject::connect(&label, &SyncLabel::TextSet, [this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex_);
      texts_.push_back(text);
    });
  }
  // The lambda holds `this`; left connected, it would write into a destroyed record at the label's
  // next text.
  ~LabelTexts() { QObject::disconnect(connection_); }
  // A copy would not be fed by the connection, whose lambda points at the first object, yet its
  // destructor would cut that connection.
  LabelTexts(const LabelTexts&) = delete;
  LabelTexts& operator=(const LabelTexts&) = delete;

  // The texts so far; the record starts again empty.
  Lines Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copying and clearing happen under one lock, so a text set at the same moment lands either in
    // this result or in the next one.
    return std::exchange(texts_, {});
  }

 private:
  std::mutex mutex_;  // guards texts_
  Lines texts_;
  QMetaObject::Connection connection_;
};

// The entries behind the list box. Tests compare the two, since a server must show up in both.
Lines TableOf(MainWindow& w) {
  return w.findServersPage.serverList.Entries();
}

// A window whose web-address list holds `addresses` and whose server list holds `servers`.
MainWindow& OpenWith(WindowFixture& f, const Lines& addresses, const Lines& servers = {}) {
  std::string websites, server_file;
  for (const auto& a : addresses)
    websites += a + "\r\n";
  for (const auto& s : servers)
    server_file += s + "\r\n";
  WriteBytes(f.dir.File("websites.txt"), websites);
  // Without servers no file is written, so the window starts with no saved list.
  if (!servers.empty())
    WriteBytes(f.dir.File("servers.txt"), server_file);
  // Called last, because the window is to find both files when it opens.
  return f.Open();
}

// Selects web address `index` and presses "Search"; returns the finder it started.
std::shared_ptr<ServerFinder> Search(MainWindow& w, int index) {
  // Selecting comes first, as "Search" works on the selected address. The result is null when no
  // finder was started, for example when its thread was refused.
  w.findServersPage.webAddressList.Select(index);
  w.findServersPage.searchPageButton.click();
  return w.findServersPage.NewestFinder();
}

bool Ends(const std::shared_ptr<ServerFinder>& finder) {
  // Gives false when ten seconds pass without an end, so a finder that hangs fails the test and
  // does not block it.
  return WaitUntil([&] { return finder->Finished(); }, 10000);
}

// Runs one finder over web address `index` to its end.
void SearchToEnd(MainWindow& w, int index) {
  // Holding the shared pointer keeps the finder alive while its end is awaited. A failed ASSERT
  // leaves just this helper, not the test that called it.
  std::shared_ptr<ServerFinder> finder = Search(w, index);
  ASSERT_NE(finder, nullptr);
  ASSERT_TRUE(Ends(finder));
}

// Searches the one page `url` into an empty server list: the list ends as `found`, and the
// label counts them.
void ExpectOneSearchFinds(const std::string& url, const Lines& found) {
  // Puts the address into the failure messages, since several tests share these checks.
  SCOPED_TRACE(url);
  WindowFixture f;
  MainWindow& w = OpenWith(f, {url});
  SearchToEnd(w, 0);
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), found);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(),
            "Found " + std::to_string(found.size()) + " servers");
}

TEST(Finder, SearchWithoutASelectionShowsTheMessage) {
  HttpServer http;
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/page")});
  w.findServersPage.searchPageButton.click();
  EXPECT_EQ(f.ui.messages(), Lines{"Please select a web address to search."});
  EXPECT_EQ(w.findServersPage.NewestFinder(), nullptr);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "");
  // Leaves time for a fetch started by mistake to reach the server before its requests are
  // checked.
  test_support::Pump(50);
  EXPECT_TRUE(http.requests().empty());
}

// A finder the system refuses a thread ends with a message, fetching nothing and leaving the
// server list and the label alone; the next "Search" runs as usual.
TEST(Finder, AThreadTheSystemRefusesEndsTheSearchWithAMessage) {
  HttpServer http;
  http.Route("/page", Page(Link("news.new.example")));
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/page")}, {"old.example"});
  // Remembered and not assumed empty, because opening the window with a saved list already writes
  // a count into the label.
  const std::string label = w.findServersPage.finderStatusLabel.Text();
  {
    // Zero means that the very next thread is refused. The refusal lasts to the end of this block,
    // so the search after it gets its thread.
    const test_support::RefuseThreadsAfter refusal(f.threads, 0);
    EXPECT_EQ(Search(w, 0), nullptr);
  }
  EXPECT_EQ(f.ui.messages(), Lines{test_support::kThreadRefused});
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), label);
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), Lines{"old.example"});
  EXPECT_TRUE(http.requests().empty());
  SearchToEnd(w, 0);
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), (Lines{"old.example", "news.new.example"}));
  // Still the one message from the refused search; the second search adds none.
  EXPECT_EQ(f.ui.messages().size(), 1u);
}

TEST(Finder, HarvestsAPageIntoTheServerList) {
  HttpServer http;
  http.Route("/servers.html",
             Page("<html><body><ul>\r\n" + Link("news.one.example") + Link("old.example") +
                  "<p>news://plain.example/ is written out without a quote</p>\n" +
                  Link("news.one.example") + "\r" + "news://two.example:119/ \"x\"\n" +
                  "<a href=\"NEWS://capital.example/\">x</a>\r\n" +
                  Link("three.example").substr(0, Link("three.example").size() - 2)));
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/servers.html")}, {"old.example", "x.example"});
  // Made after the window has opened, so the count written at opening is not in the record.
  LabelTexts label(w.findServersPage.finderStatusLabel);
  SearchToEnd(w, 0);
  // Five is the length of the list afterwards: two saved servers and three new ones.
  EXPECT_EQ(label.Take(), (Lines{"connecting...", "connected", "Found 5 servers"}));
  const Lines expected = {"old.example", "x.example", "news.one.example", "two.example:119",
                          "three.example"};
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), expected);
  EXPECT_EQ(TableOf(w), expected);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 5 servers");
  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(http.requests()[0].path, "/servers.html");
  EXPECT_EQ(http.requests()[0].user_agent, "Orvandel/4.01");
  EXPECT_TRUE(f.ui.messages().empty());
  // Harvested servers are not saved by themselves.
  EXPECT_EQ(test_support::ReadBytes(f.dir.File("servers.txt")), "old.example\r\nx.example\r\n");
}

// A link's scheme decides the entry: snews and nntps links give the entries the list reads as
// NNTP over TLS, nntp and news links the plain ones.
TEST(Finder, TlsLinksGiveTlsEntriesAndNntpLinksPlainOnes) {
  HttpServer http;
  // Six links give four entries. The nntp and news links to plain.example become the same entry,
  // and the second snews link differs from the first just in the group behind the slash, which is
  // not part of an entry.
  http.Route("/servers.html",
             Page("<li><a href=\"snews://127.0.0.1:5563/\">TLS</a></li>\r\n"
                  "<li><a href=\"NNTPS://secure.example/\">TLS, default port</a></li>\r\n"
                  "<li><a href=\"nntp://plain.example/\">plain</a></li>\r\n"
                  "<li><a href=\"news://plain.example/\">again</a></li>\r\n"
                  "<li><a href=\"snews://127.0.0.1:5563/alt.test\">again</a></li>\r\n" +
                  Link("news.example:8119")));
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/servers.html")});
  SearchToEnd(w, 0);
  const Lines expected = {"snews://127.0.0.1:5563", "nntps://secure.example", "plain.example",
                          "news.example:8119"};
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), expected);
  EXPECT_EQ(TableOf(w), expected);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 4 servers");
  // Reading the entries back shows that the text put into the list keeps its meaning: a link
  // without a port gets the default port of its scheme.
  const std::vector<ServerEntry> read = {{"127.0.0.1", 5563, true},
                                         {"secure.example", kNntpsPort, true},
                                         {"plain.example", kNntpPort, false},
                                         {"news.example", 8119, false}};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(ParseServerEntry(expected[i]), read[i]) << expected[i];
}

TEST(Finder, SpacesAndLatin1BytesInTheAddressAreSentPercentEncoded) {
  HttpServer http;
  // The route is keyed by the path as it travels: the space as %20 and the byte E9 as %e9, with
  // small hex digits.
  http.Route("/open%20servers%e9.html", Page(Link("spaced.example")));
  // The escape \xe9 ends at the dot because a dot is no hex digit.
  ExpectOneSearchFinds(http.Url("/open servers\xe9.html"), Lines{"spaced.example"});
}

TEST(Finder, APageWithoutLinksReportsTheUnchangedCount) {
  HttpServer http;
  http.Route("/empty", Page(""));
  http.Route("/text", Page("<html>no servers today</html>\n"));
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/empty"), http.Url("/text")}, {"a", "b"});
  for (int page : {0, 1}) {
    // Cleared each time, so that "Found 2 servers" must come from this search and cannot be left
    // over from opening the window or from the page before.
    w.findServersPage.finderStatusLabel.SetText("");
    SearchToEnd(w, page);
    EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 2 servers");
  }
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), (Lines{"a", "b"}));
}

TEST(Finder, AnEmptyLinkIsAppendedOnceAsAnEmptyEntry) {
  HttpServer http;
  http.Route("/p", Page("<a href=\"news://\">x</a>\n<a href=\"news://\">y</a>\n"));
  ExpectOneSearchFinds(http.Url("/p"), Lines{""});
}

TEST(Finder, RedirectsAreFollowed) {
  HttpServer http;
  http.Route("/page", Page(Link("moved.example")));
  http.Route("/relative", Redirect("/page"));
  http.Route("/absolute", Redirect(http.Url("/relative"), 301));
  // The way goes from /absolute by a 301 to /relative, and by a 302 with a bare path to /page.
  // That makes the three requests counted below.
  ExpectOneSearchFinds(http.Url("/absolute"), Lines{"moved.example"});
  EXPECT_EQ(http.requests().size(), 3u);
}

// `what` names the case in failure messages; `path` is the page the finder is sent to.
struct FailureCase {
  const char* what;
  std::string path;
};

class FinderFailure : public ::testing::TestWithParam<FailureCase> {};

// Pages that cannot be fetched: "Not found", and nothing of their bodies is harvested.
TEST_P(FinderFailure, ReportsNotFoundAndAppendsNothing) {
  HttpServer http;
  const std::string links = Link("error.example") + Link("other.example");
  http.Route("/404", Page(links, 404));
  http.Route("/500", Page(links, 500));
  // /loop0 to /loop5 each lead on to the next, so /loop6 lies six redirections away, and that is
  // one case of "Not found". The real page at the end shows that the limit stops the finder, not a
  // missing page.
  for (int i = 0; i < 6; ++i) {
    http.Route("/loop" + std::to_string(i), Redirect("/loop" + std::to_string(i + 1)));
  }
  http.Route("/loop6", Page(links));
  // A page from the network must not lead the finder to a local file, although a file address in
  // the list itself is read.
  http.Route("/to-file", Redirect("file:///etc/hostname"));
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url(GetParam().path)}, {"kept.example"});
  LabelTexts label(w.findServersPage.finderStatusLabel);
  SearchToEnd(w, 0);
  // An error status is no page: never "connected".
  EXPECT_EQ(label.Take(), (Lines{"connecting...", "Not found"})) << GetParam().what;
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Not found") << GetParam().what;
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), Lines{"kept.example"});
  // The server was really asked, so "Not found" comes from its answer and not from an address that
  // was refused beforehand.
  EXPECT_FALSE(http.requests().empty());
  EXPECT_TRUE(f.ui.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FinderFailure,
                         ::testing::Values(FailureCase{"404 with links in its body", "/404"},
                                           FailureCase{"500", "/500"},
                                           FailureCase{"no such page", "/nowhere"},
                                           FailureCase{"six redirections", "/loop0"},
                                           FailureCase{"redirection to a file", "/to-file"}));

TEST(Finder, ARefusedConnectionIsNotFound) {
  std::string address;
  {
    // Lives just long enough to obtain an address whose port was free. Once it is destroyed, a
    // connection to that port is refused.
    HttpServer gone;
    address = gone.Url("/page");
  }  // nothing listens there any more
  WindowFixture f;
  MainWindow& w = OpenWith(f, {address});
  SearchToEnd(w, 0);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Not found");
}

TEST(Finder, AddressesThatAreNotUrlsAreNotFoundWithoutAFetch) {
  HttpServer http;
  http.Route("/page", Page(Link("never.example")));
  const std::string port = std::to_string(http.port());
  WindowFixture f;
  // In turn: nothing, a scheme without a host, two addresses without a scheme, and two schemes the
  // finder does not fetch. Three of them hold the port of the running server, so a fetch made by
  // mistake would be noticed there.
  const Lines addresses = {"",
                           "http://",
                           "127.0.0.1:" + port + "/page",
                           "www.example.org/servers.html",
                           "ftp://127.0.0.1:" + port + "/page",
                           "news://127.0.0.1:" + port + "/"};
  MainWindow& w = OpenWith(f, addresses);
  LabelTexts label(w.findServersPage.finderStatusLabel);
  for (int i = 0; i < static_cast<int>(addresses.size()); ++i) {
    w.findServersPage.finderStatusLabel.SetText("before");
    // Throws away the text "before" set above, so the record holds just what the search writes.
    label.Take();
    SearchToEnd(w, i);
    // Straight to "Not found", without "connecting...".
    EXPECT_EQ(label.Take(), Lines{"Not found"}) << "\"" << addresses[i] << "\"";
    EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Not found")
        << "\"" << addresses[i] << "\"";
  }
  test_support::Pump(50);
  // Counts connections and not requests, so even one that was opened and closed without asking for
  // anything would show.
  EXPECT_EQ(http.accepted_connections(), 0);
  EXPECT_EQ(w.findServersPage.serverListBox.Count(), 0);
}

// `reset` chooses how the server ends the connection: abruptly when true, with an orderly close
// when false. Both must look the same to the user.
struct BreakOffCase {
  const char* what;
  bool reset;
};

class FinderBreakOff : public ::testing::TestWithParam<BreakOffCase> {};

TEST_P(FinderBreakOff, KeepsTheServersReadBeforeTheBreak) {
  HttpServer http;
  const std::string first = Link("first.example") + Link("second.example");
  HttpRoute route;
  route.kind = Kind::kBreakOff;
  route.body = first + "<a href=\"news://cut" + std::string(5000, 'x') + Link("late.example");
  route.sent_bytes = first.size() + 10;
  route.reset = GetParam().reset;
  http.Route("/cut", route);
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/cut")}, {"kept.example"});
  LabelTexts label(w.findServersPage.finderStatusLabel);
  SearchToEnd(w, 0);
  // "connected" comes first because the page had begun to arrive. A broken page ends with "Not
  // found" in place of a count, though the servers read so far stay in the list.
  EXPECT_EQ(label.Take(), (Lines{"connecting...", "connected", "Not found"})) << GetParam().what;
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Not found") << GetParam().what;
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(),
            (Lines{"kept.example", "first.example", "second.example"}));
  EXPECT_EQ(TableOf(w), w.findServersPage.serverListBox.Lines());
}

INSTANTIATE_TEST_SUITE_P(Cases, FinderBreakOff,
                         ::testing::Values(BreakOffCase{"orderly close", false},
                                           BreakOffCase{"reset", true}));

TEST(Finder, ReadsFileAddresses) {
  WindowFixture f;
  // The second address has neither a quote nor a slash behind the host, so nothing marks its end
  // and it is not harvested.
  WriteBytes(f.dir.File("page.html"), Link("file.example") + "news://no-end.example\n");
  MainWindow& w =
      OpenWith(f, {"file://" + f.dir.File("page.html"), "file://" + f.dir.File("none")});
  SearchToEnd(w, 0);
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), Lines{"file.example"});
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 1 servers");
  // The second address names a file that does not exist. It ends like a missing page on a web
  // server.
  SearchToEnd(w, 1);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Not found");
}

// ---- Stop ----

TEST(FinderStop, BeforeAnySearchChangesNothing) {
  WindowFixture f;
  // Opening with one saved server already writes "Found 1 servers". With no finder to end, "Stop"
  // must leave that text and not replace it with its own small-letter form.
  MainWindow& w = OpenWith(f, {"http://127.0.0.1:1/"}, {"a"});
  w.findServersPage.stopSearchButton.click();
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 1 servers");
}

TEST(FinderStop, AfterTheEndWritesTheLowerCaseCount) {
  HttpServer http;
  http.Route("/p", Page(Link("x.example")));
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/p")});
  SearchToEnd(w, 0);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 1 servers");
  // The finder has ended but is still the newest one, so "Stop" writes its count again, now with a
  // small "f".
  w.findServersPage.stopSearchButton.click();
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "found 1 servers");
}

TEST(FinderStop, EndsAFinderWhosePageNeverAnswersAtOnce) {
  HttpServer http;
  HttpRoute never;
  never.kind = Kind::kNeverAnswer;
  http.Route("/never", never);
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/never")}, {"a", "b"});
  std::shared_ptr<ServerFinder> finder = Search(w, 0);
  // The request has reached the server, so the finder is now blocked waiting for an answer.
  ASSERT_TRUE(WaitUntil([&] { return http.waiting() == 1; }));
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "connecting...");
  w.findServersPage.stopSearchButton.click();
  // The label is right as soon as the click returns; the finder itself may end a little later.
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "found 2 servers");
  EXPECT_TRUE(Ends(finder));
  EXPECT_TRUE(WaitUntil([&] { return http.closed_by_client() == 1; }));  // connection released
  // Time for anything the ending finder might still write; "Not found" must not replace the count.
  test_support::Pump(50);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "found 2 servers");
}

TEST(FinderStop, WhileReadingKeepsWhatWasAppendedAndAppendsNothingMore) {
  HttpServer http;
  http.Route("/slow", Held(Link("one.example") + Link("two.example"),
                           Link("three.example") + Link("four.example")));
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/slow")});
  std::shared_ptr<ServerFinder> finder = Search(w, 0);
  // Both links of the first part are in the list although the page has not ended, so servers are
  // added while reading.
  ASSERT_TRUE(WaitUntil([&] { return w.findServersPage.serverListBox.Count() == 2; }));
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "connected");
  w.findServersPage.stopSearchButton.click();
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "found 2 servers");
  // The other two links are let go after "Stop". Their absence below shows that the finder drops
  // what arrives late.
  http.Release("/slow");
  EXPECT_TRUE(Ends(finder));
  test_support::Pump(50);
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), (Lines{"one.example", "two.example"}));
  EXPECT_EQ(TableOf(w), w.findServersPage.serverListBox.Lines());
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "found 2 servers");
}

TEST(FinderStop, EndsOnlyTheNewestFinder) {
  HttpServer http;
  http.Route("/slow", Held(Link("one.example"), Link("two.example")));
  HttpRoute never;
  never.kind = Kind::kNeverAnswer;
  http.Route("/never", never);
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/slow"), http.Url("/never")});
  std::shared_ptr<ServerFinder> first = Search(w, 0);
  ASSERT_TRUE(WaitUntil([&] { return w.findServersPage.serverListBox.Count() == 1; }));
  std::shared_ptr<ServerFinder> second = Search(w, 1);
  EXPECT_NE(first, second);
  // The held page counts as waiting too, so two means that both finders are in the middle of their
  // pages.
  ASSERT_TRUE(WaitUntil([&] { return http.waiting() == 2; }));
  w.findServersPage.stopSearchButton.click();
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "found 1 servers");
  EXPECT_TRUE(Ends(second));
  // The first finder is older and "Stop" has passed it by; it goes on once its page is released.
  EXPECT_FALSE(first->Finished());
  http.Release("/slow");
  EXPECT_TRUE(Ends(first));
  // The capital "F" comes from the first finder, which reached its normal end after "Stop" had
  // written the small-letter form.
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 2 servers");
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), (Lines{"one.example", "two.example"}));
}

// ---- the list changing under a running finder ----

TEST(Finder, AppendsAfterTheNewContentWhenTheListIsClearedMeanwhile) {
  HttpServer http;
  http.Route("/slow",
             Held(Link("a.example") + Link("b.example"), Link("a.example") + Link("c.example")));
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/slow")});
  std::shared_ptr<ServerFinder> finder = Search(w, 0);
  ASSERT_TRUE(WaitUntil([&] { return w.findServersPage.serverListBox.Count() == 2; }));
  w.findServersPage.clearServersButton.click();
  // Clearing writes its own count at once, although the finder is still at work.
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "0 servers");
  http.Release("/slow");
  ASSERT_TRUE(Ends(finder));
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), (Lines{"a.example", "c.example"}));
  EXPECT_EQ(TableOf(w), w.findServersPage.serverListBox.Lines());
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 2 servers");
}

// A page of `hosts` in the order a seeded shuffle gives, with filler between the links.
std::string ShuffledPage(std::vector<std::string> hosts, unsigned seed) {
  // A fixed seed gives the same page in each run of the same build, so a failure can be repeated.
  std::mt19937 random(seed);
  std::shuffle(hosts.begin(), hosts.end(), random);
  std::string page;
  for (const auto& host : hosts)
    page += "<tr><td>" + std::to_string(random()) + "</td>" + Link(host);
  return page;
}

TEST(Finder, TwoFindersMeetingTheSameAddressesAppendEachOnce) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 20000; ++i)
    hosts.push_back(test_support::Concat({"s", std::to_string(i), ".example"}));
  HttpServer http;
  http.Route("/a", Page(ShuffledPage(hosts, 1)));
  http.Route("/b", Page(ShuffledPage(hosts, 2)));
  WindowFixture f;
  // s5.example is also one of the hosts on both pages, so the final count is 20000 and not 20001.
  MainWindow& w = OpenWith(f, {http.Url("/a"), http.Url("/b")}, {"s5.example"});
  std::shared_ptr<ServerFinder> a = Search(w, 0);
  // Started without waiting for the first, so both finders add to the list during the same time,
  // meeting the hosts in different orders.
  std::shared_ptr<ServerFinder> b = Search(w, 1);
  ASSERT_TRUE(Ends(a));
  ASSERT_TRUE(Ends(b));
  const Lines lines = w.findServersPage.serverListBox.Lines();
  // The equal size and the equal set belong together: the set alone would hide duplicates, the
  // size alone a wrong host. The order is left open because it depends on how the two finders
  // interleave.
  EXPECT_EQ(lines.size(), hosts.size());
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
            std::set<std::string>(hosts.begin(), hosts.end()));
  EXPECT_EQ(TableOf(w), lines);
  // Neither finder adds all the hosts by itself, but the one that ends last counts the complete
  // list.
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 20000 servers");
}

// A few megabytes of bytes of every value, lines of every length (one of a megabyte), with
// links whose hosts hold any byte but the end characters and line ends. The filler never holds
// an 'n', so no marker hides in it; the expected list is known without the harvest rule.
TEST(Finder, HarvestsALargePageOfAnyBytes) {
  std::mt19937 random(42);
  // Draws again until the byte is not among the excluded ones, so the allowed values stay equally
  // likely.
  auto byte_other_than = [&random](std::string_view excluded) {
    while (true) {
      const char c = static_cast<char>(random() % 256);
      if (excluded.find(c) == std::string_view::npos)
        return c;
    }
  };
  auto filler = [&](size_t length, std::string_view excluded) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
      text.push_back(byte_other_than(excluded));
    return text;
  };
  const std::string_view no_n("n", 1);
  const std::string_view no_n_nor_ends("n\r\n", 3);
  // Before the marker no "s" either: "snews://" is a link of its own, made a TLS entry.
  const std::string_view before_marker_excluded("nsS\r\n", 5);
  // The characters that end a host, and the line ends. Any other byte may be part of one, zero and
  // bytes above 127 included.
  const std::string_view host_bytes_excluded("\"/\r\n", 4);
  std::string page;
  // "kept" is in the window's list from the start. Having it here makes it a candidate for repeats
  // as well.
  Lines expected = {"kept"};
  std::set<std::string> seen = {"kept"};
  for (int link = 0; page.size() < 4'000'000; ++link) {
    page += filler(random() % 400, no_n) + "\n";  // lines of any bytes, split anywhere
    // About a quarter of the links repeat an earlier entry. The first link never does, so the page
    // begins with a new host unless the draw happens to give "kept".
    const bool repeat = link > 0 && random() % 4 == 0;
    // The length runs from 0 to 39, so a host can be empty; that counts as an entry like any other
    // and is expected once.
    std::string host =
        repeat ? expected[random() % expected.size()] : filler(random() % 40, host_bytes_excluded);
    // Links 0, 500, 1000 and so on stand behind a million bytes on the same line, so the finder
    // has to put such a line together from many pieces.
    if (link % 500 == 0)
      page += filler(1'000'000, no_n_nor_ends);  // a megabyte before a link
    // A quote and a slash both follow the host, in either order, and the host ends at the first of
    // them. The line ends in "\r\n" or a lone "\r".
    page +=
        filler(random() % 50, before_marker_excluded) + "news://" + host +
        (random() % 2 ? test_support::Concat({"\"", filler(random() % 30, no_n_nor_ends), "/"})
                      : test_support::Concat({"/", filler(random() % 30, no_n_nor_ends), "\""})) +
        filler(random() % 50, no_n_nor_ends) + (random() % 2 ? "\r\n" : "\r");
    // insert reports true just for a host not seen before, so `expected` keeps the order of first
    // appearance, the order in which the finder should append.
    if (seen.insert(host).second)
      expected.push_back(host);
  }
  // No line end follows, so this link is found only if the finder also handles what is left when
  // the page ends.
  page += "news://last-line-without-end/\"";
  expected.push_back("last-line-without-end");
  HttpServer http;
  http.Route("/big", Page(page));
  WindowFixture f;
  MainWindow& w = OpenWith(f, {http.Url("/big")}, {"kept"});
  SearchToEnd(w, 0);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(),
            "Found " + std::to_string(expected.size()) + " servers");
  // Here the order counts too: a single finder appends in the order of the page, behind the entry
  // saved before.
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), expected);
  EXPECT_EQ(TableOf(w), expected);
}

}  // namespace
}  // namespace orvandel
