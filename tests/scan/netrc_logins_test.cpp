// Reading netrc logins: entries on one line or many, the host as the entry names it in any case,
// the default entry last of all, quoted tokens, macdef bodies and incomplete entries passed over;
// and the file read only when it is the user's own regular file that nobody else may read.
#include "app/scan/netrc_logins.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

std::optional<std::string> UserFor(const std::string& text, const std::string& host) {
  const std::optional<NetrcLogin> login = FindNetrcLogin(text, host);
  if (!login)
    return std::nullopt;
  return login->user + ":" + login->password;
}

// A netrc file in `dir` that holds one login, for news.test; its path.
std::string OneLoginNetrc(const test_support::TempDir& dir) {
  const std::string path = dir.File("netrc");
  test_support::WriteBytes(path, "machine news.test login ann password s\n");
  return path;
}

TEST(NetrcLogins, FindsTheEntryOfTheHost) {
  struct Case {
    const char* text;
    const char* host;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"machine news.test login ann password secret", "news.test", "ann:secret"},
      {"machine news.test\n  login ann\n  password secret\n", "NEWS.test", "ann:secret"},
      {"machine a login x password 1 machine news.test password 2 login y", "news.test", "y:2"},
      {"default login anon password guest\nmachine news.test login ann password s", "news.test",
       "ann:s"},
      {"machine other login x password 1\ndefault login anon password guest", "news.test",
       "anon:guest"},
      {"machine news.test login \"a b\" password \"p\\\"w d\"", "news.test", "a b:p\"w d"},
      {"machine news.test account acc login ann password s", "news.test", "ann:s"},
      {"macdef init\nmachine news.test login evil password x\n\nmachine news.test login ann "
       "password s",
       "news.test", "ann:s"},
      {"machine news.test login ann", "news.test", std::nullopt},   // no password
      {"machine news.test password s", "news.test", std::nullopt},  // no login
      {"machine news.test.example login ann password s", "news.test", std::nullopt},
      {"machine 127.0.0.1 login ann password s", "localhost", std::nullopt},  // as written
      {"", "news.test", std::nullopt},
      {"machine", "news.test", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserFor(c.text, c.host), c.found) << c.text;
}

TEST(NetrcLogins, ReadsOnlyTheUsersOwnFileThatNobodyElseMayRead) {
  test_support::TempDir dir;
  const std::string path = OneLoginNetrc(dir);
  struct Case {
    mode_t mode;
    bool refused;
  };
  const Case cases[] = {{0600, false}, {0400, false}, {0640, true}, {0604, true}, {0620, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    const NetrcFile file = ReadNetrcFile(path);
    EXPECT_TRUE(file.found);
    EXPECT_EQ(file.refused, c.refused) << std::oct << c.mode;
    EXPECT_EQ(file.text.empty(), c.refused);
    EXPECT_EQ(file.problem.empty(), !c.refused) << file.problem;
  }
  const NetrcFile missing = ReadNetrcFile(dir.File("none"));
  EXPECT_FALSE(missing.found);
  EXPECT_FALSE(missing.refused);
  // A link at the end is not followed, a folder or a pipe is not read.
  ASSERT_EQ(symlink(path.c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  for (const std::string name : {"link", "pipe", ""}) {
    const NetrcFile file = ReadNetrcFile(name.empty() ? dir.path() : dir.File(name));
    EXPECT_TRUE(file.found) << name;
    EXPECT_TRUE(file.refused) << name;
    EXPECT_TRUE(file.text.empty()) << name;
  }
}

TEST(NetrcLogins, AScanGivesEachHostOnlyTheEntryNamingItAndItsInClearYes) {
  ScanLogins logins;
  logins.netrc_text =
      "machine news.test login ann password s\nmachine plain.test login bob password t\n"
      "default login anon password guest\n";
  logins.in_clear_hosts = {"PLAIN.test", "other.test"};
  struct Case {
    const char* host;
    std::optional<std::string> user;
    bool in_clear;
  };
  const Case cases[] = {
      {"news.test", "ann", false},
      {"plain.test", "bob", true},
      {"other.test", std::nullopt, true},     // allowed, but no entry names it
      {"unknown.test", std::nullopt, false},  // the default entry is never given
  };
  for (const Case& c : cases) {
    const HostLogin given = LoginForHost(logins, c.host);
    EXPECT_EQ(given.login ? std::optional<std::string>(given.login->user) : std::nullopt, c.user)
        << c.host;
    EXPECT_EQ(given.in_clear, c.in_clear) << c.host;
  }
}

TEST(NetrcLogins, AScanReadsItsLoginsOrSaysWhyNot) {
  test_support::TempDir dir;
  const std::string path = OneLoginNetrc(dir);
  struct Case {
    mode_t mode;
    std::string name;
    bool named;
    std::string problem;
  };
  const Case cases[] = {
      {0600, "netrc", false, ""},
      {0644, "netrc", false, path + ": readable or writable by others (chmod 600 it)"},
      {0600, "none", false, ""},
      {0600, "none", true, dir.File("none") + ": No such file or directory"},
      {0600, "", false, ""},  // no path: nowhere to read
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    std::string problem = "left over";
    const ScanLogins logins =
        ReadScanLogins(c.name.empty() ? "" : dir.File(c.name), c.named, {"news.test"}, &problem);
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_EQ(LoginForHost(logins, "news.test").login.has_value(),
              c.name == "netrc" && c.problem.empty())
        << c.name;
    EXPECT_EQ(logins.in_clear_hosts, std::vector<std::string>{"news.test"});
  }
}

TEST(NetrcLogins, TheUsersNetrcIsInHome) {
  const char* home = getenv("HOME");
  const std::string kept = home != nullptr ? home : "";
  ASSERT_EQ(setenv("HOME", "/home/ann", 1), 0);
  EXPECT_EQ(HomeNetrcPath(), "/home/ann/.netrc");
  ASSERT_EQ(setenv("HOME", "/", 1), 0);
  EXPECT_EQ(HomeNetrcPath(), "/.netrc");
  // Without HOME, the home folder of the password database.
  ASSERT_EQ(unsetenv("HOME"), 0);
  EXPECT_TRUE(HomeNetrcPath().ends_with("/.netrc")) << HomeNetrcPath();
  if (home != nullptr)
    setenv("HOME", kept.c_str(), 1);
}

}  // namespace
}  // namespace orvandel
