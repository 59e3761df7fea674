// Runs a word search in the real window as the user does, for tests of several folders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gui_test.h"

namespace orvandel::test_support {

// The closing line of a search that ran to its end.
inline constexpr char kFinishedSearching[] = "Finished searching.";

// Types `text` into the search field, presses "Search" and returns the match list box once its
// closing line is there.
inline std::vector<std::string> SearchFor(DefineNewsgroupsPage& page, const std::string& text) {
  page.searchField.setText(QString::fromLatin1(text.c_str()));
  page.searchButton.click();
  EXPECT_TRUE(WaitUntil([&] {
    auto last = page.matchList.LineAt(page.matchList.Count() - 1);
    return last && *last == kFinishedSearching;
  })) << text;
  return page.matchList.Lines();
}

}  // namespace orvandel::test_support
