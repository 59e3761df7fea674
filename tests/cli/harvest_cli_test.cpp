// orvandel-cli harvest against a real HTTP server on 127.0.0.1, appending to a server list in a
// temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/cli/commands.h"
#include "tests/cli/cli_in_process.h"
#include "tests/cli/cli_process.h"
#include "tests/servers/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

// Serves small pages from a local HTTP server, runs the harvest command on their addresses and
// checks its status, both outputs and the list file. Page wraps a body in a route, and kPage is
// the shared input, so a change to it alters the expected results of several tests. Most runs go
// through RunCli as a process; the first test repeats its run inside the test process with threads
// refused, and the last drives CliProcess itself because it has to interrupt midway.
HttpRoute Page(const std::string& body) {
  HttpRoute route;
  route.body = body;
  return route;
}

const char kPage[] =
    "<a href=\"news://news.example.org/\">one</a>\n"
    "<a href=\"news://kept.example.net/alt.test\">already listed</a>\n"
    "<a href=\"news://127.0.0.1:1119/\">a port</a> and news://news.example.org/ again\n"
    "<a href=\"http://www.example.com/\">no server</a>\n"
    "news://no-end-mark\n";

// Also where the system refuses the thread a page is read on: then each page is read on the main
// thread instead, whole, with the same outcome.
TEST(HarvestCli, AppendsTheNewServersAsTheFinderDoes) {
  for (const bool threads_refused : {false, true}) {
    SCOPED_TRACE(threads_refused ? "threads refused" : "as a process");
    HttpServer http;
    http.Route("/list.html", Page(kPage));
    http.Route("/more.html", Page("<a href=\"news://more.example.com/\">x</a>\r\n"
                                  "<a href=\"news://news.example.org/\">dup across pages</a>\r\n"));
    TempDir dir;
    WriteBytes(dir.File("servers.txt"), "kept.example.net\r\nother\r\n");
    const std::vector<std::string> args = {"harvest", http.Url("/list.html"),
                                           http.Url("/more.html"), "--into", "servers.txt"};
    const CliRun run = threads_refused
                           ? RunCliRefusingThreads(cli::RunHarvestCommand, args, dir.path())
                           : RunCli(args, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Names come in the order first met, across both pages. The repeat of news.example.org on the
    // second page is dropped, as is kept.example.net, which the list already holds.
    EXPECT_EQ(run.out, "news.example.org\n127.0.0.1:1119\nmore.example.com\n");
    EXPECT_EQ(ReadBytes(dir.File("servers.txt")),
              "kept.example.net\r\nother\r\nnews.example.org\r\n127.0.0.1:1119\r\n"
              "more.example.com\r\n");
    // One request per page: in neither way of running may a page be fetched twice, for instance
    // once on a refused thread and again on the main one.
    EXPECT_EQ(http.requests().size(), 2u);
  }
}

TEST(HarvestCli, WithoutIntoItWritesEachAddressOnceAndTouchesNoFile) {
  HttpServer http;
  http.Route("/list.html", Page(kPage));
  TempDir dir;
  const CliRun run = RunCli({"harvest", http.Url("/list.html")}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  // With no list given, kept.example.net is not known yet and is written as well. The address that
  // stands twice in the page still comes out once.
  EXPECT_EQ(run.out, "news.example.org\nkept.example.net\n127.0.0.1:1119\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(HarvestCli, PagesThatCannotBeReadAreNamedAndNoneReadIsStatusThree) {
  HttpServer http;
  http.Route("/list.html", Page(kPage));
  TempDir dir;
  const CliRun none =
      RunCli({"harvest", http.Url("/gone.html"), "not a url", "--into", "servers.txt"}, dir.path());
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(none.err, "orvandel-cli harvest: " + http.Url("/gone.html") +
                          ": Not found (HTTP status 404)\norvandel-cli harvest: not a url: Not "
                          "found (not an absolute http, https or file address)\n");
  EXPECT_FALSE(Exists(dir.File("servers.txt")));  // nothing found, nothing made
  // One page read is enough for status 0; the other is still named.
  const CliRun one =
      RunCli({"harvest", http.Url("/gone.html"), http.Url("/list.html"), "--into", "servers.txt"},
             dir.path());
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err,
            "orvandel-cli harvest: " + http.Url("/gone.html") + ": Not found (HTTP status 404)\n");
  EXPECT_EQ(ReadBytes(dir.File("servers.txt")),
            "news.example.org\r\nkept.example.net\r\n127.0.0.1:1119\r\n");
}

// The finder's words, and why: the status, a refused connection, a loop of redirections, a
// server that sends nothing for the time-out (the window's finder waits until "Stop"; a command
// run from cron must not wait for ever).
TEST(HarvestCli, APageNotFoundIsNamedWithTheReason) {
  HttpServer http;
  http.Route("/gone.html", Page(""));
  HttpRoute error = Page("<a href=\"news://hidden.example/\">x</a>\n");
  error.status = 500;
  http.Route("/error.html", error);
  HttpRoute loop;
  loop.kind = HttpRoute::Kind::kRedirect;
  loop.status = 302;
  loop.location = "/loop.html";
  http.Route("/loop.html", loop);
  HttpRoute never;
  never.kind = HttpRoute::Kind::kNeverAnswer;
  http.Route("/never.html", never);
  std::string refused;
  {
    HttpServer gone;
    refused = gone.Url("/page");
  }  // nothing listens there any more
  struct Case {
    std::string url;
    std::string reason;  // and the closing parenthesis
  };
  const Case cases[] = {
      {http.Url("/error.html"), "HTTP status 500)"},
      {http.Url("/loop.html"), "too many redirections (more than 5))"},
      {refused, "cannot connect: Connection refused)"},
      {http.Url("/never.html"), "time-out: nothing came for 1 second)"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const CliRun run = RunCli({"harvest", "-t", "1", c.url}, dir.path());
    EXPECT_EQ(run.status, 3) << c.url;
    EXPECT_EQ(run.err, "orvandel-cli harvest: " + c.url + ": Not found (" + c.reason + "\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(HarvestCli, AListThatCannotBeReadIsStatusOneAndLeftAlone) {
  HttpServer http;
  http.Route("/list.html", Page(kPage));
  TempDir dir;
  // A directory under the list's name exists but cannot be read as a file, which sets this case
  // apart from a missing list, where the file is simply made.
  std::filesystem::create_directory(dir.File("servers.txt"));
  const CliRun run =
      RunCli({"harvest", http.Url("/list.html"), "--into", "servers.txt"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "orvandel-cli harvest: cannot read servers.txt: not a readable file\n");
  EXPECT_TRUE(http.requests().empty());  // nothing fetched for a list it could not append to
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("servers.txt")));
}

TEST(HarvestCli, CtrlCAbortsAPageThatNeverAnswersAndKeepsWhatWasFound) {
  HttpServer http;
  http.Route("/list.html", Page(kPage));
  HttpRoute never;
  never.kind = HttpRoute::Kind::kNeverAnswer;
  http.Route("/never.html", never);
  TempDir dir;
  CliSetup setup;
  setup.folder = dir.path();
  CliProcess cli({"harvest", http.Url("/list.html"), http.Url("/never.html"), "--into", "s.txt"},
                 setup);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits until the server holds the request it will never answer. The interrupt then falls on the
  // second page, with the servers of the first already found.
  while (http.waiting() == 0) {
    // A failed assertion leaves the test here, and the destructor of cli then kills and reaps the
    // process, so none is left running.
    ASSERT_LT(std::chrono::steady_clock::now(), until);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto stopped = std::chrono::steady_clock::now();
  cli.Interrupt();
  const CliRun run = cli.Finish();
  // Finish alone would wait up to 60 seconds, so this tighter limit is what shows that the pending
  // request was aborted and not waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir.File("s.txt")),
            "news.example.org\r\nkept.example.net\r\n127.0.0.1:1119\r\n");
}

}  // namespace
}  // namespace orvandel::test_support
