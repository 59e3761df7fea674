// The finder's https reader checks the server's certificate: a page behind a certificate that
// no authority signed is not read.
#include <gtest/gtest.h>

#include "app/servers/ui/server_finder.h"
#include "tests/servers/support/tls_file_server.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using test_support::WaitUntil;
using test_support::WindowFixture;
using test_support::WriteBytes;

TEST(FinderTls, ASelfSignedServerIsNotTrusted) {
  test_support::TempDir served;
  WriteBytes(served.File("page.html"), "<a href=\"news://tls.example\">x</a>\r\n");
  test_support::TlsFileServer tls(served.path());
  if (!tls.running())
    GTEST_SKIP() << "openssl s_server could not be started";
  WindowFixture f;
  WriteBytes(f.dir.File("websites.txt"),
             "https://127.0.0.1:" + std::to_string(tls.port()) + "/page.html\r\n");
  MainWindow& w = f.Open();
  w.findServersPage.webAddressList.Select(0);
  w.findServersPage.searchPageButton.click();
  std::shared_ptr<ServerFinder> finder = w.findServersPage.NewestFinder();
  ASSERT_NE(finder, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return finder->Finished(); }, 10000));
  EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "Not found");
  EXPECT_EQ(w.findServersPage.serverListBox.Count(), 0);
  // The handshake got as far as the certificate, which the reader refused.
  EXPECT_TRUE(WaitUntil([&] { return tls.Log().find("unknown ca") != std::string::npos; }))
      << tls.Log();
}

}  // namespace
}  // namespace orvandel
