// The window's scan with the user's logins: the login of ~/.netrc's entry for the host, its
// password sent over plain NNTP only for a host of login-in-clear.txt in the data folder, and a
// netrc file others may read refused with one message while the scan goes on.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/scan/scan_fixture.h"
#include "tests/support/login_server.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

const std::vector<std::string> kGroups = {"alt.test", "alt.secret"};

// The bytes of a file of `lines`, each followed by a line end.
std::string LinesOf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines)
    bytes += line + "\n";
  return bytes;
}

class WindowLogin : public ::testing::Test {
 protected:
  // HOME is a folder of the test's own whose .netrc holds the login of 127.0.0.1.
  void SetUp() override {
    const char* home = getenv("HOME");
    kept_home_ = home != nullptr ? std::optional<std::string>(home) : std::nullopt;
    ASSERT_EQ(setenv("HOME", home_.path().c_str(), 1), 0);
    WriteNetrc(0600);
  }
  void TearDown() override {
    if (kept_home_)
      setenv("HOME", kept_home_->c_str(), 1);
    else
      unsetenv("HOME");
  }

  void WriteNetrc(mode_t mode) {
    WriteBytes(home_.File(".netrc"), "machine 127.0.0.1 login ann password pw\n");
    chmod(home_.File(".netrc").c_str(), mode);
  }

  // Scans 127.0.0.1 for kGroups; `in_clear` goes into login-in-clear.txt of the data folder.
  void Scan(const std::vector<std::string>& in_clear) {
    if (!in_clear.empty())
      WriteBytes(scan.fixture.dir.File("login-in-clear.txt"), LinesOf(in_clear));
    scan.Prepare({"127.0.0.1"}, kGroups, "5", "1");
    scan.Start();
    ASSERT_TRUE(scan.WaitStopped());
  }

  bool PasswordSent() const {
    const std::vector<std::string> commands = scan.server.commands();
    return std::find(commands.begin(), commands.end(), "authinfo pass pw") != commands.end();
  }

  TempDir home_;
  std::optional<std::string> kept_home_;
  ScanWindow scan{{LoginServer("pw")}};
};

TEST_F(WindowLogin, WithoutTheHostsYesThePasswordStaysHome) {
  Scan({});
  EXPECT_FALSE(PasswordSent());
  EXPECT_EQ(scan.page.serverLogList.Lines(),
            std::vector<std::string>{"127.0.0.1   found 1 newsgroups"});
  EXPECT_EQ(scan.fixture.ui.messages(), std::vector<std::string>{});
}

TEST_F(WindowLogin, WithTheHostsYesTheLoginOpensTheGroup) {
  Scan({"other.test", "127.0.0.1"});
  EXPECT_TRUE(PasswordSent());
  EXPECT_EQ(scan.page.serverLogList.Lines(),
            std::vector<std::string>{"127.0.0.1   found 2 newsgroups"});
  const std::vector<std::string> lines = scan.ResultLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "        alt.secret    9 to 8 articles"),
            lines.end());
  for (const std::string& line : lines)
    EXPECT_EQ(line.find("pw"), std::string::npos) << line;
}

TEST_F(WindowLogin, ANetrcOthersMayReadIsSaidOnceAndTheScanGoesOnWithoutIt) {
  WriteNetrc(0644);
  Scan({"127.0.0.1"});
  EXPECT_FALSE(PasswordSent());
  EXPECT_EQ(scan.fixture.ui.messages(),
            std::vector<std::string>{home_.File(".netrc") +
                                     ": readable or writable by others (chmod 600 it). No logins "
                                     "are given in this scan."});
  EXPECT_EQ(scan.page.serverLogList.Lines(),
            std::vector<std::string>{"127.0.0.1   found 1 newsgroups"});
}

}  // namespace
}  // namespace orvandel::test_support
