// orvandel-cli against the real INN server of the test suite (tests/inn/inn-server).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_scripts.h"
#include "tests/inn/inn_server.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

TEST(CliAgainstInn, ScanGivesEveryGroupsEstimate) {
  const InnServer server = ReadInnServer();
  ORVANDEL_REQUIRE_INN(server);
  TempDir dir;
  const std::string port = std::to_string(server.plain_port());
  WriteBytes(dir.File("servers.txt"), Lines({"127.0.0.1", "127.0.0.1:" + port}));
  WriteBytes(dir.File("test.txt"),
             Lines({inn::kBusyGroup, inn::kGappedGroup, inn::kEmptyGroup, inn::kMissingGroup}));
  const CliRun run = RunCli({"scan", "--port", port, "--format", "json"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"answered\": 2,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(std::string("\"banner\": \"") + inn::kBannerStart), std::string::npos);
  const std::string groups =
      "\"groups\": [\n"
      "       {\"name\": \"alt.test\", \"count\": 120, \"estimate\": \"120 to 119\", \"low\": 1, "
      "\"high\": 120, \"oldest\": \"2024-06-01T12:00:00Z\"},\n"
      "       {\"name\": \"misc.test\", \"count\": 7, \"estimate\": \"7 to 6\", \"low\": 4, "
      "\"high\": 10, \"oldest\": \"2024-06-01T12:00:00Z\"},\n"
      "       {\"name\": \"alt.test.empty\", \"count\": 0, \"estimate\": \"0 to -1\", \"low\": 1, "
      "\"high\": 0, \"oldest\": null},\n"
      "       {\"name\": \"alt.test.missing\", \"count\": null, \"estimate\": null, \"low\": null, "
      "\"high\": null, \"oldest\": null}],\n"
      "     \"login\": \"open\", \"login_attempt\": null, \"posting_allowed\": true, ";
  const size_t first = run.out.find(groups);
  ASSERT_NE(first, std::string::npos) << run.out;
  EXPECT_NE(run.out.find(groups, first + 1), std::string::npos);  // the host:port entry too
  // What INN lists on its plain port: a login by SASL only, STARTTLS, COMPRESS, HDR, LIST COUNTS
  // (the fixture's articles are dated as the first one, Sat, 01 Jun 2024 12:00:00 +0000).
  EXPECT_NE(run.out.find("\"capabilities\": {\"version\": [\"2\"], \"implementation\": \"INN "
                         "2.7.1\", \"reader\": true, \"mode_reader\": false, \"post\": true, "
                         "\"authinfo_user\": false, \"authinfo_sasl\": true, \"sasl\": [\""),
            std::string::npos);
  EXPECT_NE(run.out.find("\"starttls\": true, \"compress\": [\"DEFLATE\"], \"hdr\": true"),
            std::string::npos);
  EXPECT_NE(run.out.find("\"COUNTS\""), std::string::npos);
}

TEST(CliAgainstInn, ScansTlsAndIpv6EntriesWithTheCertificatesVerdict) {
  const InnServer server = ReadInnServer();
  ORVANDEL_REQUIRE_INN(server);
  TempDir dir;
  const std::string tls = "nntps://127.0.0.1:" + std::to_string(server.tls_port());
  const std::string ipv6 = "[::1]:" + std::to_string(server.plain_port());
  WriteBytes(dir.File("servers.txt"), Lines({tls, ipv6}));
  WriteBytes(dir.File("test.txt"), Lines({inn::kBusyGroup}));
  const CliRun run = RunCli({"scan", "--format", "json"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"answered\": 2,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("{\"entry\": \"" + tls + "\", \"host\": \"127.0.0.1\", \"port\": " +
                         std::to_string(server.tls_port()) +
                         ", \"tls\": true,\n"
                         "     \"status\": \"answered\", \"reachable\": true, \"certificate\": "
                         "{\"verified\": false, \"name\": \"127.0.0.1\", \"problems\": "
                         "[\"self-signed\"], \"version\": \"TLSv1."),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("{\"entry\": \"" + ipv6 +
                         "\", \"host\": \"::1\", \"port\": " + std::to_string(server.plain_port()) +
                         ", \"tls\": false,\n"
                         "     \"status\": \"answered\", \"reachable\": true, "
                         "\"certificate\": null,"),
            std::string::npos)
      << run.out;
  // The text output's TLS block says the verdict.
  const CliRun text = RunCli({"scan"}, dir.path());
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find(", certificate not verified for 127.0.0.1: self-signed\r\n"),
            std::string::npos)
      << text.out;
}

TEST(CliAgainstInn, NewgroupsFindsTheGroupCreatedAtItsStart) {
  const InnServer server = ReadInnServer();
  ORVANDEL_REQUIRE_INN(server);
  TempDir dir;
  WriteBytes(dir.File("servers.txt"), Lines({"127.0.0.1"}));
  WriteBytes(dir.File("groups.txt"), Lines({"alt.test"}));
  const CliRun run = RunCli({"newgroups", "--port", std::to_string(server.plain_port()), "--days",
                             "1", "--merge", "groups.txt"},
                            dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(inn::kNewGroup) + "\n");
  EXPECT_EQ(ReadBytes(dir.File("groups.txt")), Lines({"alt.test", inn::kNewGroup}));
}

TEST(CliAgainstInn, NewgroupsAsksTlsAndHostPortEntries) {
  const InnServer server = ReadInnServer();
  ORVANDEL_REQUIRE_INN(server);
  const std::vector<std::string> entries = {
      "nntps://127.0.0.1:" + std::to_string(server.tls_port()),
      "[::1]:" + std::to_string(server.plain_port())};
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    TempDir dir;
    WriteBytes(dir.File("servers.txt"), Lines({entry}));
    const CliRun run = RunCli({"newgroups", "--days", "1"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(inn::kNewGroup) + "\n");
  }
}

}  // namespace
}  // namespace orvandel::test_support
