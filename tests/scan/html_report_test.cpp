// The HTML report's bytes, and the result block's lines, from result rows alone.
#include "app/scan/html_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scan/result_block.h"

namespace orvandel {
namespace {

// Checks the report that HtmlReport builds from result rows, and the lines that ResultBlock builds
// from one row, against text written out in full. A row holds host, banner, speed and posting in
// its first four cells, then one estimate per newsgroup, so cell 4 + k belongs to newsgroup k of
// the list passed along. A newsgroup with an empty cell is left out of both outputs, and the
// report also skips a server that has no estimate to show. The constants carry the fixed text
// around the servers, where trailing blanks and line ends count too.
const std::string kHeader =
    "<html><head><title>Orvandel Search Result</title></head><body><blockquote>&nbsp;<center><br>"
    "<b><font face='Times New Roman,Times'><font size=+2>Orvandel v4 Search Result</font></font>"
    "</b> \r\n"
    "<p><hr NOSHADE WIDTH='100%'></center> \r\n";
// No line end follows the trailer: the report stops right after the closing tag.
const std::string kTrailer = "</body></html>";
// This head is repeated for each reported server, since every server gets a table of its own.
const std::string kTableHead =
    "<table BORDER COLS=2 WIDTH='70%' ><tr>  \r\n"
    "<td BGCOLOR='#3333FF'><b><font color='#FFFFFF'>News Groups</font></b></td>  \r\n"
    "<td BGCOLOR='#3333FF'><b><font color='#FFFFFF'>Estimate of Article count </font></b></td>"
    "</tr>  \r\n";

// Lets a braced list mix strings and std::nullopt. A row may stop early: the tests below also pass
// rows of five cells, with a single estimate.
ResultRow Row(std::vector<std::optional<std::string>> cells) {
  return cells;
}

TEST(HtmlReport, WritesTheSpecifiedLinesByteForByte) {
  const std::vector<std::string> groups = {"alt.test", "alt.none", "comp.os"};
  // Three of the five rows reach the report. An estimate counts as present whatever its numbers,
  // so "0 to 0", "0 to -1" and "7 to 6" are written, while news.two, with four filled cells but no
  // estimate, is dropped.
  const std::vector<ResultRow> rows = {
      Row({"news.one", "ready", "12.0", "Yes", "1500 to 1622", std::nullopt, "0 to -1"}),
      Row({"refused.example", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
           std::nullopt}),  // no host name: skipped
      Row({"news.two", "no cells", "5.0", "No", std::nullopt, std::nullopt, std::nullopt}),
      Row({"news.three", "all zero", "0.5", "No", "0 to 0", std::nullopt, std::nullopt}),
      Row({"news.four", "listing failed", std::nullopt, "Yes", std::nullopt, "7 to 6",
           std::nullopt}),
  };
  // news.one has cells 4 and 6 filled, which gives alt.test and comp.os but not alt.none. The
  // missing speed of news.four leaves a bare "k/s" instead of removing the line.
  const std::string expected = kHeader +
                               "<p><b>Server: </b><a href='news://news.one/'>news.one</a> \r\n"
                               "<br><b>Speed:</b>12.0k/s  \r\n"
                               "<br><b>Post: </b>Yes \r\n"
                               "<br><b>Banner:</b>ready \r\n" +
                               kTableHead +
                               " <tr><td><a href='news://news.one/alt.test'>alt.test \r\n"
                               "</a></td><td>1500 to 1622</td></tr>\t\r\n"
                               " <tr><td><a href='news://news.one/comp.os'>comp.os \r\n"
                               "</a></td><td>0 to -1</td></tr>\t\r\n"
                               "</table> \r\n"
                               "<p><b>Server: </b><a href='news://news.three/'>news.three</a> \r\n"
                               "<br><b>Speed:</b>0.5k/s  \r\n"
                               "<br><b>Post: </b>No \r\n"
                               "<br><b>Banner:</b>all zero \r\n" +
                               kTableHead +
                               " <tr><td><a href='news://news.three/alt.test'>alt.test \r\n"
                               "</a></td><td>0 to 0</td></tr>\t\r\n"
                               "</table> \r\n"
                               "<p><b>Server: </b><a href='news://news.four/'>news.four</a> \r\n"
                               "<br><b>Speed:</b>k/s  \r\n"
                               "<br><b>Post: </b>Yes \r\n"
                               "<br><b>Banner:</b>listing failed \r\n" +
                               kTableHead +
                               " <tr><td><a href='news://news.four/alt.none'>alt.none \r\n"
                               "</a></td><td>7 to 6</td></tr>\t\r\n"
                               "</table> \r\n" +
                               kTrailer;
  EXPECT_EQ(HtmlReport(rows, groups), expected);
}

TEST(HtmlReport, WithoutReportableRowsHoldsHeaderAndTrailerOnly) {
  EXPECT_EQ(HtmlReport({}, {"alt.test"}), kHeader + kTrailer);
  // Estimates beyond the newsgroups counted now are not looked at.
  EXPECT_EQ(HtmlReport({Row({"h", "b", "1.0", "Yes", "1 to 0"})}, {}), kHeader + kTrailer);
}

TEST(HtmlReport, EscapesEveryInsertedValue) {
  const std::string report =
      HtmlReport({Row({"h<&>", "<b>\"Tom's\" & co</b>", "1&2", "Y'", "1 < 2"})}, {"alt.<x>&'"});
  // The host and the newsgroup each appear in a link and as its text, and both places must be
  // escaped. The links are quoted with apostrophes, so an apostrophe left as it is in a name would
  // end the attribute early.
  for (const char* piece : {
           "<a href='news://h&lt;&amp;&gt;/'>h&lt;&amp;&gt;</a> \r\n",
           "<br><b>Speed:</b>1&amp;2k/s  \r\n",
           "<br><b>Post: </b>Y&#39; \r\n",
           "<br><b>Banner:</b>&lt;b&gt;&quot;Tom&#39;s&quot; &amp; co&lt;/b&gt; \r\n",
           " <tr><td><a "
           "href='news://h&lt;&amp;&gt;/alt.&lt;x&gt;&amp;&#39;'>alt.&lt;x&gt;&amp;&#39; "
           "\r\n",
           "</a></td><td>1 &lt; 2</td></tr>\t\r\n",
       }) {
    EXPECT_NE(report.find(piece), std::string::npos) << piece;
  }
}

TEST(EscapeHtml, ReplacesTheFiveCharactersOnly) {
  // The byte 0xe9 passes through unchanged. The g after it ends the hex escape in the literal; a
  // hex digit there would be taken into the escape.
  EXPECT_EQ(EscapeHtml("a&b<c>d\"e'f\xe9g"), "a&amp;b&lt;c&gt;d&quot;e&#39;f\xe9g");
}

TEST(ResultBlock, ListsNewsgroupsWithCellsAndGivesEachLineItsAddress) {
  const ResultRow row =
      Row({"news.one", "ready", "12.0", "Yes", "1500 to 1622", std::nullopt, "0 to 0"});
  // The middle newsgroup has no cell, so comp.os must still be matched with cell 6 after alt.none
  // is skipped.
  const std::vector<BlockLine> block =
      ResultBlock("news.one", row, {"alt.test", "alt.none", "comp.os"});
  // Only newsgroup lines point at a newsgroup; the heading, the banner and the closing blank line
  // carry the server's own address.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"news.one     Speed12.0 k/sec   post: Yes", "news://news.one"},
      {"ready", "news://news.one"},
      {"        alt.test    1500 to 1622 articles", "news://news.one/alt.test"},
      {"        comp.os    0 to 0 articles", "news://news.one/comp.os"},
      {" ", "news://news.one"},
  };
  // A differing size ends the test here, because the loop indexes both lists by the same k.
  ASSERT_EQ(block.size(), expected.size());
  for (size_t k = 0; k < block.size(); ++k) {
    EXPECT_EQ(block[k].text, expected[k].first);
    EXPECT_EQ(block[k].address, expected[k].second);
  }
}

}  // namespace
}  // namespace orvandel
