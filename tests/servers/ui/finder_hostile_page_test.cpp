// The finder against hostile pages served by the real HTTP server on 127.0.0.1: a gzip bomb, a
// page of a gigabyte without a line end, lines beyond the limit, a page beyond the size limit,
// and "Stop" inside an endless line. Memory is the process's peak resident size (VmHWM).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/servers/page_lines.h"
#include "app/servers/ui/server_finder.h"
#include "tests/servers/support/gzip_bomb.h"
#include "tests/servers/support/http_server.h"
#include "tests/support/gui_test.h"
#include "tests/support/process_memory.h"

namespace orvandel {
namespace {

using test_support::HttpRoute;
using test_support::HttpServer;
using test_support::WaitUntil;
using test_support::WindowFixture;
using Lines = std::vector<std::string>;

constexpr long kPeakBoundMiB = 200;
constexpr uint64_t kMiB = 1 << 20;
constexpr int kFinderEndsMs = 120000;  // generous: sanitizer builds read 256 MiB slowly too

// The peak since the last reset, kept in the test's report (--gtest_output=xml) and checked.
void ExpectPeakBounded() {
  const auto peak = static_cast<long>(test_support::PeakResidentBytes() / test_support::kMiB);
  ::testing::Test::RecordProperty("peak_MiB", std::to_string(peak));
  EXPECT_LT(peak, kPeakBoundMiB);
}

// A body of `length` bytes made piece by piece: `head`, then `filler` over and over (the last
// copy cut to fit), then `tail`.
HttpRoute Streamed(std::string head, std::string filler, std::string tail, uint64_t length) {
  HttpRoute route;
  route.kind = HttpRoute::Kind::kStream;
  route.content_length = length;
  uint64_t sent = 0;
  route.next_piece = [=](std::string& piece) mutable {
    if (sent == length)
      return false;
    const uint64_t filler_end = length - tail.size();
    // assign() reuses the piece's storage: a gigabyte of pieces allocates nothing per piece,
    // which would grow a sanitizer's quarantine of freed memory.
    if (sent == 0 && !head.empty())
      piece.assign(head);
    else if (sent < filler_end)
      piece.assign(filler, 0, std::min<uint64_t>(filler.size(), filler_end - sent));
    else
      piece.assign(tail);
    sent += piece.size();
    return true;
  };
  return route;
}

MainWindow& OpenWith(WindowFixture& f, const std::string& address) {
  test_support::WriteBytes(f.dir.File("websites.txt"), address + "\r\n");
  return f.Open();
}

// Presses "Search" on the one web address and waits for the finder to end.
void SearchToEnd(MainWindow& w) {
  w.findServersPage.webAddressList.Select(0);
  w.findServersPage.searchPageButton.click();
  std::shared_ptr<ServerFinder> finder = w.findServersPage.NewestFinder();
  ASSERT_NE(finder, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return finder->Finished(); }, kFinderEndsMs));
}

// 10 GiB of zeros without a line end in about 10 MB of gzip: the line beyond the limit is never
// held, the decoded size limit ends the page, and the link of its first line stays.
TEST(FinderHostilePage, AGzipBombStaysBoundedAndEndsAtTheSizeLimit) {
  auto bomb =
      std::make_shared<test_support::GzipBomb>("<a href=\"news://bomb.example/\">\n", 10240);
  ASSERT_EQ(bomb->decoded_bytes() >> 30, 10u);
  ASSERT_LT(bomb->encoded_bytes(), 16 * kMiB);
  HttpRoute route;
  route.kind = HttpRoute::Kind::kStream;
  route.content_length = bomb->encoded_bytes();
  route.extra_headers = "Content-Encoding: gzip\r\n";
  route.next_piece = [bomb](std::string& piece) { return bomb->NextPiece(piece); };
  HttpServer http;
  http.Route("/bomb", route);
  WindowFixture f;
  MainWindow& w = OpenWith(f, http.Url("/bomb"));
  test_support::ResetPeakResident();
  SearchToEnd(w);
  ExpectPeakBounded();
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(), Lines{"bomb.example"});
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 1 servers");
  // Read as far as the size limit, not to the end.
  EXPECT_EQ(http.streams_completed(), 0);
  EXPECT_LT(http.streamed_bytes(), bomb->encoded_bytes() / 2);
}

TEST(FinderHostilePage, AGigabyteWithoutALineEndStaysBoundedAndOffersNothing) {
  const uint64_t length = uint64_t{1} << 30;
  HttpServer http;
  http.Route("/long", Streamed("<a href=\"news://never.example/\">", std::string(64 * 1024, 'x'),
                               "", length));
  WindowFixture f;
  MainWindow& w = OpenWith(f, http.Url("/long"));
  test_support::ResetPeakResident();
  SearchToEnd(w);
  ExpectPeakBounded();
  EXPECT_EQ(w.findServersPage.serverListBox.Count(), 0);
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 0 servers");
  EXPECT_EQ(http.streams_completed(), 0);
  // The server counts what it sent just after the finder has read it.
  EXPECT_TRUE(WaitUntil([&] { return http.streamed_bytes() >= kMaxPageBytes; }));
  EXPECT_LT(http.streamed_bytes(), length / 2);
}

// A line longer than the limit is skipped, wherever the pieces of the body fall; a line of the
// limit itself is harvested, and so are the lines after a skipped one.
TEST(FinderHostilePage, ALineBeyondTheLimitIsSkipped) {
  auto line_of = [](const std::string& host, size_t length) {
    std::string line = "<a href=\"news://" + host + "/\">";
    line.resize(length, ' ');
    return line;
  };
  const size_t limit = PageLines::kMaxLineBytes;
  const std::string page =
      line_of("first.example", 100) + "\r\n" + line_of("beyond.example", limit + 1) + "\n" +
      line_of("at-limit.example", limit) + "\r" + line_of("long.example", 3 * limit) + "\r\n" +
      line_of("last.example", 60);
  HttpRoute route;
  route.body = page;
  HttpServer http;
  http.Route("/page", route);
  WindowFixture f;
  MainWindow& w = OpenWith(f, http.Url("/page"));
  SearchToEnd(w);
  EXPECT_EQ(w.findServersPage.serverListBox.Lines(),
            (Lines{"first.example", "at-limit.example", "last.example"}));
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Found 3 servers");
}

// A page of exactly the size limit is read whole, its last line too; one byte more and the
// line the limit cuts is dropped, the page still ending with "Found".
TEST(FinderHostilePage, ThePageSizeLimitCutsTheLineItFallsIn) {
  const std::string first = "<a href=\"news://first.example/\">\n";
  const std::string last = "<a href=\"news://last.example/\">";
  std::string filler(64 * 1024 - 1, 'y');
  filler += '\n';
  HttpServer http;
  http.Route("/exact", Streamed(first, filler, last, kMaxPageBytes));
  http.Route("/over", Streamed(first, filler, last + "!", kMaxPageBytes + 1));
  struct Case {
    const char* path;
    Lines servers;
  };
  for (const Case& c :
       {Case{"/exact", {"first.example", "last.example"}}, Case{"/over", {"first.example"}}}) {
    WindowFixture f;
    MainWindow& w = OpenWith(f, http.Url(c.path));
    SearchToEnd(w);
    EXPECT_EQ(w.findServersPage.serverListBox.Lines(), c.servers) << c.path;
    EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(),
              "Found " + std::to_string(c.servers.size()) + " servers")
        << c.path;
  }
}

TEST(FinderHostilePage, StopEndsTheFinderInsideAnEndlessLine) {
  HttpRoute route;
  route.kind = HttpRoute::Kind::kStream;
  const std::string filler(64 * 1024, 'z');
  route.next_piece = [filler](std::string& piece) {
    piece = filler;
    return true;
  };
  HttpServer http;
  http.Route("/endless", route);
  WindowFixture f;
  MainWindow& w = OpenWith(f, http.Url("/endless"));
  test_support::ResetPeakResident();
  w.findServersPage.webAddressList.Select(0);
  w.findServersPage.searchPageButton.click();
  std::shared_ptr<ServerFinder> finder = w.findServersPage.NewestFinder();
  ASSERT_TRUE(WaitUntil([&] { return http.streamed_bytes() > 192 * kMiB; }, kFinderEndsMs));
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "connected");
  w.findServersPage.stopSearchButton.click();
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "found 0 servers");
  EXPECT_TRUE(WaitUntil([&] { return finder->Finished(); }));
  const uint64_t at_stop = http.streamed_bytes();
  test_support::Pump(100);
  // The connection has gone: the server sends at most what the sockets still took.
  EXPECT_LT(http.streamed_bytes() - at_stop, 16 * kMiB);
  ExpectPeakBounded();
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "found 0 servers");
}

}  // namespace
}  // namespace orvandel
