// The real INN news server of the test suite (tests/inn/inn-server), as its start left it: the
// ports it serves and what its groups hold. Tests of tests/inn run only under the ctest fixture
// that starts it; each begins with ORVANDEL_REQUIRE_INN(server) and is skipped, with the reason,
// where INN could not be had.
//
// Entries that reach it: "127.0.0.1", "::1" or "localhost" with the window's news port at
// plain_port(); "127.0.0.1:" + plain_port(); NNTP over TLS at tls_port() (and at 563 when
// serves(563)). Its certificate (CN and names localhost, 127.0.0.1, ::1) is self-signed: trusted
// through `certificate` it verifies, else OpenSSL reports it self-signed. kPathGroup's Paths
// name exactly the 40 valid servers of tests/inn/path-servers.txt (the first one, pathhost, heads
// every Path); the other elements are those of path-noise.txt. Tests put in tests/inn get the
// fixture, the label and the skip; tests elsewhere need FIXTURES_REQUIRED inn and
// ORVANDEL_INN_ENV_FILE as tests/CMakeLists.txt gives them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvandel::test_support {

// What the set-up script feeds; it states the same numbers (tests/inn/inn-server).
namespace inn {
constexpr char kBusyGroup[] = "alt.test";  // 120 articles, numbered 1 to 120
constexpr int kBusyGroupArticles = 120;
constexpr char kGappedGroup[] = "misc.test";  // 10 articles, the first 3 cancelled: 7, 4 to 10
constexpr int kGappedGroupCount = 7;
constexpr int kGappedGroupLow = 4;
constexpr int kGappedGroupHigh = 10;
constexpr char kEmptyGroup[] = "alt.test.empty";  // "211 0 1 0"
constexpr char kNewGroup[] = "alt.test.new";      // 3 articles; created at each start
constexpr int kNewGroupArticles = 3;
constexpr char kPathGroup[] = "alt.test.paths";  // 500 articles: Paths of path-servers.txt
constexpr int kPathGroupArticles = 500;
constexpr char kMissingGroup[] = "alt.test.missing";  // not on the server: "411"
// Readable only after AUTHINFO USER/PASS of the reader account, which INN takes inside TLS
// only; to everyone else GROUP answers 480 and LIST leaves it out.
constexpr char kSecretGroup[] = "local.secret";  // 4 articles, numbered 1 to 4
constexpr int kSecretGroupArticles = 4;
constexpr char kReaderUser[] = "orvandel-reader";
constexpr char kReaderPassword[] = "inn-reader-secret";  // a fixed test password
// For NEWGROUPS: kNewGroup is created at the server's start, kGappedGroup 30 days before it,
// every other group in 2001.
constexpr int kGappedGroupAgeDays = 30;
// Greeting: "200 news.orvandel.test InterNetNews NNRP server INN 2.7.1 ready (posting ok)"; the
// banner is what follows the code, the version between these two parts.
constexpr char kBannerStart[] = "news.orvandel.test InterNetNews NNRP server INN ";
constexpr char kBannerEnd[] = " ready (posting ok)";
}  // namespace inn

struct InnServer {
  std::string status;  // "up", "unavailable", "stopped", or "" when it was never started
  std::string reason;  // why it is unavailable
  std::vector<uint16_t> plain_ports;  // 1119 first, then 119 where that was free
  std::vector<uint16_t> tls_ports;    // 5563 first, then 563 where that was free
  std::string certificate;            // the server's self-signed certificate (PEM)
  std::string pathhost;               // the name INN puts at the head of every Path

  bool up() const { return status == "up" && !plain_ports.empty() && !tls_ports.empty(); }
  uint16_t plain_port() const { return plain_ports.front(); }
  uint16_t tls_port() const { return tls_ports.front(); }
  bool serves(uint16_t port) const {
    return std::count(plain_ports.begin(), plain_ports.end(), port) +
               std::count(tls_ports.begin(), tls_ports.end(), port) >
           0;
  }
  std::string why_not() const {
    if (status == "unavailable")
      return "INN unavailable: " + reason;
    return "the INN server is not running (ctest starts it: ctest -L inn)";
  }
};

inline std::vector<uint16_t> ParsePorts(const std::string& text) {
  std::vector<uint16_t> ports;
  std::istringstream in(text);
  unsigned port = 0;
  while (in >> port)
    ports.push_back(static_cast<uint16_t>(port));
  return ports;
}

// Reads the KEY=VALUE file that `inn-server start --env FILE` wrote: ORVANDEL_INN_ENV names
// it, else the build's own (ORVANDEL_INN_ENV_FILE, set by tests/CMakeLists.txt).
inline InnServer ReadInnServer() {
  const char* named = std::getenv("ORVANDEL_INN_ENV");
  std::ifstream in(named != nullptr ? named : ORVANDEL_INN_ENV_FILE);
  InnServer server;
  std::string line;
  while (std::getline(in, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "ORVANDEL_INN_STATUS")
      server.status = value;
    else if (key == "ORVANDEL_INN_REASON")
      server.reason = value;
    else if (key == "ORVANDEL_INN_PLAIN_PORTS")
      server.plain_ports = ParsePorts(value);
    else if (key == "ORVANDEL_INN_TLS_PORTS")
      server.tls_ports = ParsePorts(value);
    else if (key == "ORVANDEL_INN_CERT")
      server.certificate = value;
    else if (key == "ORVANDEL_INN_PATHHOST")
      server.pathhost = value;
  }
  return server;
}

// Skips the test, saying why, when the server is not up.
#define ORVANDEL_REQUIRE_INN(server)      \
  do {                                    \
    if (!(server).up())                   \
      GTEST_SKIP() << (server).why_not(); \
  } while (false)

}  // namespace orvandel::test_support
