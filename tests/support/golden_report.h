// The HTML report of the scan that both the window's and orvandel-cli's report tests run, kept
// once as tests/support/golden/report.html: an answering server (two wanted groups found), one
// whose only count is 0 and one whose listing fails, the refusing fourth left out. The file
// writes each server's address as {hostN} and its speed text as {speedN} (N from 0 in report
// order), since the window's scan and the tool's name and time their servers differently.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvandel::test_support {

// REQUIRES: hosts.size() == 3 and speeds.size() == 2 (the third server's speed is never shown).
inline std::string GoldenReport(const std::vector<std::string>& hosts,
                                const std::vector<std::string>& speeds) {
  const std::filesystem::path file =
      std::filesystem::path(__FILE__).parent_path() / "golden" / "report.html";
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + file.string());
  std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fill = [&report](const std::string& name, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
      const std::string mark = "{" + name + std::to_string(i) + "}";
      for (size_t at = report.find(mark); at != std::string::npos;
           at = report.find(mark, at + values[i].size()))
        report.replace(at, mark.size(), values[i]);
    }
  };
  fill("host", hosts);
  fill("speed", speeds);
  if (report.find('{') != std::string::npos)
    throw std::runtime_error(file.string() + " holds a mark not filled");
  return report;
}

}  // namespace orvandel::test_support
