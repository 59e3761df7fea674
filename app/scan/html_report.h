// The HTML report of a scan, built from the result rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/scan/result_row.h"

namespace orvandel {

// `text` with &, <, >, " and ' replaced by their character references.
std::string EscapeHtml(std::string_view text);

// The report's bytes: the header, then for every row that holds a host name and an estimate for
// at least one of `groups` a server section with a table of those newsgroups, then the trailer
// "</body></html>" without a line end. Lines end in CR LF (the estimate line in a tab and CR LF).
// The links are the newsreader's addresses of the row's entry (EntryServerAddress); a server
// spoken to inside TLS has a line with its certificate's verdict after the banner.
// `groups` are the wanted newsgroups whose cells the rows hold, in order.
std::string HtmlReport(const std::vector<ResultRow>& rows, const std::vector<std::string>& groups);

}  // namespace orvandel
