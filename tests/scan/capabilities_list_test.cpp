// Reading a CAPABILITIES list: the labels a scan reports, in any letter case, with their
// arguments as written; unknown labels and empty lines passed over.
#include "app/scan/capabilities_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using Words = std::vector<std::string>;

TEST(CapabilitiesList, ReadsEveryLabelAScanReports) {
  // Arguments are split at blanks into words: "OVER MSGID" sets just the flag, while the words
  // after LIST, SASL, COMPRESS and VERSION are kept in their order.
  const ServerCapabilities offered = ReadCapabilities(
      {"VERSION 2", "IMPLEMENTATION INN 2.7.1", "READER", "POST", "AUTHINFO USER SASL",
       "SASL PLAIN DIGEST-MD5", "STARTTLS", "COMPRESS DEFLATE", "HDR", "OVER MSGID", "NEWNEWS",
       "LIST ACTIVE NEWSGROUPS COUNTS"});
  EXPECT_TRUE(offered.listed);
  EXPECT_EQ(offered.versions, Words{"2"});
  EXPECT_EQ(offered.implementation, "INN 2.7.1");
  EXPECT_TRUE(offered.reader);
  // READER and MODE-READER are separate labels, so offering the first must not set the second.
  EXPECT_FALSE(offered.mode_reader);
  EXPECT_TRUE(offered.post);
  EXPECT_TRUE(offered.authinfo_user);
  EXPECT_TRUE(offered.authinfo_sasl);
  EXPECT_EQ(offered.sasl_mechanisms, (Words{"PLAIN", "DIGEST-MD5"}));
  EXPECT_TRUE(offered.starttls);
  EXPECT_EQ(offered.compress, Words{"DEFLATE"});
  EXPECT_TRUE(offered.hdr);
  EXPECT_TRUE(offered.over);
  EXPECT_TRUE(offered.newnews);
  EXPECT_EQ(offered.list_keywords, (Words{"ACTIVE", "NEWSGROUPS", "COUNTS"}));
}

TEST(CapabilitiesList, ReadsLabelsInAnyCaseAndPassesOverWhatItDoesNotKnow) {
  struct Case {
    Lines lines;
    ServerCapabilities expected;
  };
  // The whole struct is compared, so IHAVE and X-UNKNOWN, with its arguments, must leave no trace
  // in a field.
  ServerCapabilities transit;
  transit.listed = true;
  transit.versions = {"2"};
  transit.mode_reader = true;
  transit.authinfo_user = false;
  // A bare AUTHINFO names no method: it sets nothing and does not clear what the AUTHINFO line
  // before it set. The mechanism list stays empty, since it is filled from the SASL label.
  ServerCapabilities sasl_only;
  sasl_only.listed = true;
  sasl_only.authinfo_sasl = true;
  // Labels match in lower case, but the arguments keep their letters: "active" and "Counts" stay
  // as sent. Tabs and repeated blanks separate words just as one blank does.
  ServerCapabilities lower;
  lower.listed = true;
  lower.reader = true;
  lower.list_keywords = {"active", "Counts"};
  lower.implementation = "Some Server";  // its words, one blank between
  // A list without a usable line still counts as listed, with the other fields at their defaults.
  ServerCapabilities empty;
  empty.listed = true;
  const Case cases[] = {
      {{"VERSION 2", "MODE-READER", "IHAVE", "X-UNKNOWN a b"}, transit},
      {{"AUTHINFO SASL", "AUTHINFO"}, sasl_only},
      {{"reader", "list\tactive  Counts", "implementation  Some\tServer"}, lower},
      {{}, empty},
      {{"", "   ", "\t"}, empty},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadCapabilities(c.lines), c.expected) << c.lines.size();
}

// The code must be the whole first word at the very start of the line: "101" alone passes, while
// "1010 list" and " 101 list" do not.
TEST(CapabilitiesList, AnnouncesAListOnlyWithCode101) {
  struct Case {
    const char* status;
    bool announces;
  };
  const Case cases[] = {
      {"101 Capability list:", true}, {"101", true}, {"500 What?", false}, {"1010 list", false},
      {"480 login", false},           {"", false},   {"10", false},        {" 101 list", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnnouncesCapabilities(c.status), c.announces) << c.status;
}

}  // namespace
}  // namespace orvandel
