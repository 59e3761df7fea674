// Merge of 10,000 found names into an 80,000-line groups.txt, as "Ok" runs it: sort, streamed
// merge, rewrite through a temporary file; with how many of the new names the list gained. Beside
// it, the plain rewrite of the same list (read whole, written back) as the reference. Prints
// medians, the stages, and the ratios.
//   bench_merge DATA_FOLDER [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/groups/master_list_merge.h"
#include "app/io/lines_file.h"
#include "bench/search/groups_list_generator.h"
#include "bench/support/timing.h"

namespace {

using orvandel::bench::Clock;
using orvandel::bench::Median;
using orvandel::bench::Ms;

// Found names in the order servers report them: shuffled, some already in the master list,
// a few reported twice, 38 holding "_" (which collation and character order place apart).
std::vector<std::string> FoundNames() {
  std::vector<std::string> names = orvandel::bench::GenerateGroupNames(9500, 2);
  orvandel::bench::NameRandom random(3);
  for (size_t i = 0; i < 38; ++i) {
    std::string& name = names[random.Below(names.size())];
    name[name.rfind('.')] = '_';
  }
  for (size_t i = 0; i < 500; ++i)
    names.push_back(names[random.Below(names.size())]);
  for (size_t i = names.size(); i > 1; --i)
    std::swap(names[i - 1], names[random.Below(i)]);
  return names;
}

// The distinct names of `found` that `master` does not hold, and how many of them `merged` holds.
std::pair<size_t, size_t> NewNamesKept(const std::string& master,
                                       const std::vector<std::string>& found,
                                       const std::vector<std::string>& merged) {
  const std::vector<std::string> lines = orvandel::SplitLines(master);
  const std::set<std::string> old(lines.begin(), lines.end());
  const std::set<std::string> kept(merged.begin(), merged.end());
  size_t fresh = 0, inserted = 0;
  for (const auto& name : std::set<std::string>(found.begin(), found.end())) {
    if (old.count(name) != 0)
      continue;
    ++fresh;
    inserted += kept.count(name);
  }
  return {fresh, inserted};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
  const std::string master = orvandel::bench::GenerateMasterList(80000);
  const std::vector<std::string> found = FoundNames();
  const std::string path = folder + "/groups.txt";

  std::vector<double> total, sort, merge, write, reference;
  size_t merged_lines = 0;
  std::pair<size_t, size_t> new_names;
  for (int i = 0; i < runs; ++i) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(master.data(), static_cast<std::streamsize>(master.size()));
    const auto start = Clock::now();
    std::vector<std::string> sorted = orvandel::SortByCharacterOrder(found);
    const auto sorted_at = Clock::now();
    orvandel::MergeResult result = orvandel::MergeWithMasterList(path, std::move(sorted));
    const auto merged_at = Clock::now();
    if (result.status != orvandel::MergeStatus::kMerged)
      return 1;
    if (!orvandel::WriteFileReplacing(path, orvandel::MasterListBytes(result.merged)).ok)
      return 1;
    const auto end = Clock::now();
    merged_lines = result.merged.size();
    if (i == 0)
      new_names = NewNamesKept(master, found, result.merged);
    total.push_back(Ms(end - start));
    sort.push_back(Ms(sorted_at - start));
    merge.push_back(Ms(merged_at - sorted_at));
    write.push_back(Ms(end - merged_at));

    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(master.data(), static_cast<std::streamsize>(master.size()));
    const auto plain_start = Clock::now();
    const orvandel::LinesRead read = orvandel::ReadLinesFile(path);
    if (!orvandel::WriteLinesFile(path, read.lines).ok)
      return 1;
    reference.push_back(Ms(Clock::now() - plain_start));
  }
  std::printf(
      "merge of %zu found names into 80000 lines (%zu merged; %zu of %zu new names inserted): "
      "%.1f ms (sort %.1f, merge %.1f, write %.1f); goal well under 200 ms, ratio %.2f; plain "
      "rewrite of the list %.1f ms, ratio merge/rewrite %.2f\n",
      found.size(), merged_lines, new_names.second, new_names.first, Median(total), Median(sort),
      Median(merge), Median(write), Median(total) / 200, Median(reference),
      Median(total) / Median(reference));
  return 0;
}
