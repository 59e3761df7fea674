// orvandel-cli scan with logins and required newsgroups: the netrc file's login given over plain
// NNTP only where the user allowed it for the host, a netrc file that others may read refused
// with one message, and --require keeping only the servers that carry every required newsgroup.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_scripts.h"
#include "tests/cli/usage_mistakes.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/login_server.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

// These tests run orvandel-cli scan against a fake NNTP server on loopback and judge it by exit
// status, both output streams and the commands that reached the server. LoginScan and
// RequiredGroups each own a server and a temporary folder holding servers.txt and test.txt, and
// start the program in that folder on the server's port. The login tests build a new LoginScan for
// each run, so the commands looked at belong to that run alone. The RequiredGroups tests make many
// runs against one server and compare the servers written with and without --require.
constexpr char kPassword[] = "s3cret-pw";

struct LoginScan {
  // The netrc entry holds the password LoginServer was given, so a login that is sent is accepted.
  // A mode such as 0644 makes the same file one that others may read.
  explicit LoginScan(mode_t netrc_mode = 0600) {
    WriteBytes(dir.File("servers.txt"), Lines({"127.0.0.1"}));
    WriteBytes(dir.File("test.txt"), Lines({"alt.test", "alt.secret"}));
    netrc = dir.File("netrc");
    WriteBytes(netrc, std::string("machine 127.0.0.1 login ann password ") + kPassword + "\n");
    // chmod sets the mode exactly, while the mode a new file gets depends on the umask of whoever
    // runs the tests.
    chmod(netrc.c_str(), netrc_mode);
  }

  // The command word has to come first, so the fixed words go in front of the test's own options.
  // The port is passed here because servers.txt names the bare address.
  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"scan", "--port", std::to_string(server.port()), "-q"});
    return RunCli(args, dir.path());
  }

  // The prefix is matched with its case. A different spelling of the command would make this false
  // even when a password went out; the tests that expect true would then fail and show it.
  bool PasswordSent() const {
    const std::vector<std::string> commands = server.commands();
    return std::any_of(commands.begin(), commands.end(), [](const std::string& command) {
      return command.starts_with("authinfo pass");
    });
  }

  FakeNntpServer server{LoginServer(kPassword)};
  TempDir dir;
  std::string netrc;
};

TEST(ScanCliLogin, APasswordGoesOverPlainNntpOnlyWhereTheUserAllowedItForTheHost) {
  {
    // Without --login-in-clear the login is found but not used: the scan still ends with status 0,
    // and the group behind the login has a null count instead of the 9 seen in the second block.
    LoginScan scan;
    const CliRun run = scan.Run({"--netrc", scan.netrc, "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(scan.PasswordSent());
    // The text spans two neighbouring JSON fields, so it fixes their order and spacing as well as
    // their values.
    EXPECT_NE(run.out.find("\"login\": \"required\", \"login_attempt\": \"withheld\", "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("{\"name\": \"alt.secret\", \"count\": null"), std::string::npos);
    EXPECT_EQ(run.out.find(kPassword), std::string::npos);
  }
  {
    LoginScan scan;
    const CliRun run =
        scan.Run({"--netrc", scan.netrc, "--login-in-clear", "127.0.0.1", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(scan.PasswordSent());
    EXPECT_NE(run.out.find("\"login_attempt\": \"accepted\", "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("{\"name\": \"alt.secret\", \"count\": 9"), std::string::npos);
    EXPECT_EQ(run.out.find(kPassword), std::string::npos);
    EXPECT_EQ(run.err.find(kPassword), std::string::npos);
    // The scan's history knows the login's outcome only.
    for (const char* file : {"history.sqlite", "history.sqlite-wal"}) {
      // SQLite may remove the write-ahead file when the database is closed, so a missing file is
      // passed over. The check after the loop makes sure that the database itself was there to be
      // searched.
      if (access(scan.dir.File(file).c_str(), F_OK) == 0) {
        EXPECT_EQ(ReadBytes(scan.dir.File(file)).find(kPassword), std::string::npos) << file;
      }
    }
    EXPECT_EQ(access(scan.dir.File("history.sqlite").c_str(), F_OK), 0);
  }
}

TEST(ScanCliLogin, TheNetrcOfHomeIsReadAndItsDefaultEntryIsGivenToNoServer) {
  LoginScan scan;
  TempDir home;
  WriteBytes(home.File(".netrc"),
             std::string("machine 127.0.0.1 login ann password ") + kPassword + "\n");
  chmod(home.File(".netrc").c_str(), 0600);
  // The new HOME stays for the rest of the process. A later test that depends on HOME must set its
  // own, as the next one does before its run without --netrc.
  ASSERT_EQ(setenv("HOME", home.path().c_str(), 1), 0);
  const CliRun from_home = scan.Run({"--login-in-clear", "127.0.0.1", "--format", "json"});
  ASSERT_EQ(from_home.status, 0) << from_home.err;
  EXPECT_TRUE(scan.PasswordSent());

  // A second server starts with no commands recorded, so the password sent in the first run can't
  // be mistaken for one sent here.
  LoginScan other;
  WriteBytes(home.File(".netrc"), std::string("default login ann password ") + kPassword + "\n");
  // Login in clear is allowed for the host, which leaves the default entry as the only reason for
  // sending nothing. The attempt is then null, not "withheld", which stands for a login that was
  // found but not allowed.
  const CliRun by_default = other.Run({"--login-in-clear", "127.0.0.1", "--format", "json"});
  ASSERT_EQ(by_default.status, 0) << by_default.err;
  EXPECT_FALSE(other.PasswordSent());
  EXPECT_NE(by_default.out.find("\"login\": \"required\", \"login_attempt\": null, "),
            std::string::npos)
      << by_default.out;
}

TEST(ScanCliLogin, ANetrcOthersMayReadIsRefusedOnceAndTheScanGoesOnWithoutLogins) {
  LoginScan scan(0644);
  const CliRun run =
      scan.Run({"--netrc", scan.netrc, "--login-in-clear", "127.0.0.1", "--format", "json"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The whole of standard error is compared, so a second copy of the message would fail the test.
  EXPECT_EQ(run.err, "orvandel-cli scan: " + scan.netrc +
                         ": readable or writable by others (chmod 600 it); no logins are given\n");
  EXPECT_FALSE(scan.PasswordSent());
  // The server still answered, so refusing the file drops the logins and not the scan.
  EXPECT_NE(run.out.find("\"answered\": 1,"), std::string::npos) << run.out;

  // A file named on the command line that is not there is said too; HOME's missing one is not.
  LoginScan missing;
  const CliRun named = missing.Run({"--netrc", missing.dir.File("none"), "-o", "/dev/null"});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.err, "orvandel-cli scan: " + missing.dir.File("none") +
                           ": No such file or directory; no logins are given\n");
  TempDir empty_home;
  ASSERT_EQ(setenv("HOME", empty_home.path().c_str(), 1), 0);
  LoginScan unnamed;
  const CliRun quiet = unnamed.Run({"-o", "/dev/null"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// Three servers: alt.test with 5, 50 and no articles (411); misc.test on the first two.
class RequiredGroups : public ::testing::Test {
 protected:
  // Three spellings of one loopback address make three separate entries that all reach the same
  // fake server.
  RequiredGroups() : server(Scripts()) {
    WriteBytes(dir.File("servers.txt"), Lines({"127.0.0.1", "127.0.0.01", "127.0.0.001"}));
    WriteBytes(dir.File("test.txt"), Lines({"alt.test", "misc.test"}));
  }

  // The order matters: the scripts answer the entries of servers.txt in turn. The third server has
  // no alt.test but does carry misc.test, with 7 articles.
  static std::vector<NntpScript> Scripts() {
    NntpScript few = Answering({"misc.test"}, "few");
    // A 211 reply gives the article count, the first and last numbers, then the group, so this is
    // 5 articles, numbered 1 to 5.
    few.groups["alt.test"] = FakeLine("211 5 1 5 alt.test");
    NntpScript many = Answering({"misc.test"}, "many");
    many.groups["alt.test"] = FakeLine("211 50 1 50 alt.test");
    NntpScript none = Answering({}, "none");
    none.groups["misc.test"] = FakeLine("211 7 1 7 misc.test");
    return {few, many, none};
  }

  CliRun Scan(std::vector<std::string> args) {
    // With one connection the servers are asked in list order, which ties each banner to its
    // entry.
    args.insert(args.begin(), {"scan", "--port", std::to_string(server.port()), "-q", "-c", "1"});
    return RunCli(args, dir.path());
  }

  FakeNntpServer server;
  TempDir dir;
};

TEST_F(RequiredGroups, OnlyServersCarryingEveryRequiredGroupAreWrittenInEachFormat) {
  const CliRun all_text = Scan({});
  const CliRun all_html = Scan({"--format", "html"});
  ASSERT_EQ(all_text.status, 0) << all_text.err;
  struct Case {
    std::vector<std::string> require;
    std::vector<std::string> banners;  // of the servers kept, in list order
  };
  // The count is an inclusive minimum: 5 articles meet alt.test=5 but not alt.test=6, and 51 is
  // beyond even the 50 of "many". A minimum of 0 still needs the group to be there, so "none" is
  // dropped by alt.test=0. Several requirements must all hold.
  const Case cases[] = {
      {{"alt.test=5"}, {"few", "many"}},
      {{"alt.test=6"}, {"many"}},
      {{"alt.test=0", "misc.test=1500"}, {"few", "many"}},
      {{"misc.test=1"}, {"few", "many", "none"}},
      {{"alt.test=51"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const std::string& require : c.require)
      args.insert(args.end(), {"--require", require});
    std::vector<std::string> json_args = args;
    json_args.insert(json_args.end(), {"--format", "json"});
    const CliRun json = Scan(json_args);
    // Keeping no server, as with alt.test=51, is still status 0 with a total of 0.
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"totals\": {\"servers\": " + std::to_string(c.banners.size()) + ","),
              std::string::npos)
        << json.out;
    for (const std::string banner : {"few", "many", "none"}) {
      const bool kept = std::count(c.banners.begin(), c.banners.end(), banner) > 0;
      EXPECT_EQ(json.out.find("\"banner\": \"" + banner + "\"") != std::string::npos, kept)
          << c.require.front() << " " << banner;
    }
  }
  // Requiring what every server carries, text and HTML are the scan's own bytes.
  const CliRun text = Scan({"--require", "misc.test=0"});
  const CliRun html = Scan({"--require", "misc.test=0", "--format", "html"});
  EXPECT_EQ(text.out, all_text.out);
  EXPECT_EQ(html.out, all_html.out);
  // Requiring what one lacks, its block and its row are left out.
  const CliRun fewer_text = Scan({"--require", "alt.test=1"});
  const CliRun fewer_html = Scan({"--require", "alt.test=1", "--format", "html"});
  // The full output must hold the banner first, or its absence from the shorter one would prove
  // nothing.
  EXPECT_NE(all_text.out.find("none"), std::string::npos);
  EXPECT_EQ(fewer_text.out.find("none"), std::string::npos) << fewer_text.out;
  EXPECT_NE(fewer_text.out.find("many"), std::string::npos);
  EXPECT_NE(all_html.out.find("127.0.0.001"), std::string::npos);
  EXPECT_EQ(fewer_html.out.find("127.0.0.001"), std::string::npos);
  EXPECT_NE(fewer_html.out.find("127.0.0.01"), std::string::npos);
}

// Group names are compared with their case: alt.test=1 passes in the second command line and
// ALT.TEST=1 is the one named.
TEST_F(RequiredGroups, ARequiredGroupMustBeAWantedOne) {
  const std::string port = std::to_string(server.port());
  const UsageMistake mistakes[] = {
      {{"scan", "--port", port, "--require", "alt.none=1"},
       "orvandel-cli scan: option '--require' names alt.none, which is not a wanted newsgroup "
       "(test.txt)"},
      {{"scan", "--port", port, "--require", "alt.test=1", "--require", "ALT.TEST=1"},
       "orvandel-cli scan: option '--require' names ALT.TEST, which is not a wanted newsgroup "
       "(test.txt)"},
  };
  ExpectUsageMistakes(mistakes, dir.path());
  // The mistake is found before any server is contacted.
  EXPECT_EQ(server.connections(), 0);
}

}  // namespace
}  // namespace orvandel::test_support
