// The three forms a scan is written in: the window's text export, the window's HTML report, and
// one JSON document (its schema: the README's "orvandel-cli" section and orvandel-cli(1)).
#pragma once

#include <string>

#include "app/cli/scan_results.h"

namespace orvandel::cli {

// The bytes the window's "Save As" of the results list writes after the same scan: each shown
// block's lines in the order shown, every line followed by CR LF.
std::string ScanText(const ScanResults& results);

// The bytes of the window's HTML report of the same scan.
std::string ScanHtml(const ScanResults& results);

// The JSON document, UTF-8, ending in a line end.
std::string ScanJson(const ScanResults& results);

}  // namespace orvandel::cli
