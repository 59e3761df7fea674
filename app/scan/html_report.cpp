/*
 * Builds the whole report as one string in memory. HtmlReport() picks the rows worth showing and
 * AppendServer() writes a section for each, taking newsgroup names from the list and estimates
 * from the row by the same index. Text from servers and from the lists passes through EscapeHtml()
 * on its way into the markup.
 */
#include "app/scan/html_report.h"

#include "app/scan/result_block.h"

namespace orvandel {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// A cell beyond the row's end and a cell never filled both give an empty string, so a row from a
// probe that failed part-way can still be written.
std::string Cell(const ResultRow& row, size_t cell) {
  return cell < row.size() && row[cell] ? EscapeHtml(*row[cell]) : std::string();
}

bool HasAnyEstimate(const ResultRow& row, size_t group_count) {
  for (size_t y = 0; y < group_count; ++y) {
    if (GroupCell(row, y) != nullptr)
      return true;
  }
  return false;
}

void AppendLine(std::string* out, std::string_view text) {
  out->append(text);
  out->append(kCrLf);
}

void AppendServer(std::string* out, const ResultRow& row, const std::vector<std::string>& groups) {
  // The raw entry is kept for building addresses, which are escaped only once complete; escaping
  // first would alter the entry before it is parsed.
  const std::string entry = row[kHostCell].value_or(std::string());
  const std::string host = Cell(row, kHostCell);
  AppendLine(out, "<p><b>Server: </b><a href='" + EscapeHtml(EntryServerAddress(entry)) + "/'>" +
                      host + "</a> ");
  AppendLine(out, "<br><b>Speed:</b>" + Cell(row, kSpeedCell) + "k/s  ");
  AppendLine(out, "<br><b>Post: </b>" + Cell(row, kPostingCell) + " ");
  AppendLine(out, "<br><b>Banner:</b>" + Cell(row, kBannerCell) + " ");
  if (row.tls)
    AppendLine(out, "<br><b>TLS:</b>" + EscapeHtml(TlsVerdictText(*row.tls)) + " ");
  AppendLine(out, "<table BORDER COLS=2 WIDTH='70%' ><tr>  ");
  AppendLine(out, "<td BGCOLOR='#3333FF'><b><font color='#FFFFFF'>News Groups</font></b></td>  ");
  AppendLine(out,
             "<td BGCOLOR='#3333FF'><b><font color='#FFFFFF'>Estimate of Article count "
             "</font></b></td></tr>  ");
  for (size_t y = 0; y < groups.size(); ++y) {
    const std::string* estimate = GroupCell(row, y);
    // The same test as in HasAnyEstimate(), so a server that passed it has at least one line in
    // its table.
    if (estimate == nullptr)
      continue;
    const std::string name = EscapeHtml(groups[y]);
    AppendLine(out, " <tr><td><a href='" + EscapeHtml(EntryGroupAddress(entry, groups[y])) + "'>" +
                        name + " ");
    AppendLine(out, "</a></td><td>" + EscapeHtml(*estimate) + "</td></tr>\t");
  }
  AppendLine(out, "</table> ");
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Each character is looked at once, so the '&' of an inserted reference is not escaped again:
    // "a<b&c" becomes "a&lt;b&amp;c". The single quote matters as much as the double one, because
    // the href attributes above are written in single quotes.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string HtmlReport(const std::vector<ResultRow>& rows, const std::vector<std::string>& groups) {
  std::string out;
  AppendLine(&out,
             "<html><head><title>Orvandel Search Result</title></head><body><blockquote>&nbsp;"
             "<center><br><b><font face='Times New Roman,Times'><font size=+2>Orvandel v4 Search "
             "Result</font></font></b> ");
  AppendLine(&out, "<p><hr NOSHADE WIDTH='100%'></center> ");
  for (const ResultRow& row : rows) {
    // The size test must come first, as the next one indexes the host cell; AppendServer() relies
    // on both when it reads that cell directly.
    if (row.size() <= kHostCell || !row[kHostCell] || !HasAnyEstimate(row, groups.size()))
      continue;
    AppendServer(&out, row, groups);
  }
  out.append("</body></html>");
  return out;
}

}  // namespace orvandel
