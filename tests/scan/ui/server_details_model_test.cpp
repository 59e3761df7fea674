// The Server Details table's model as rows of a scan come: those reported in one go come in
// together, where the sort and the filter put them.
#include "app/scan/ui/server_details_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandel {
namespace {

const std::vector<std::string> kGroups = {"alt.test"};
constexpr int64_t kReported = 1800000000;

ProbeResult Answered(int64_t connect_ms) {
  ProbeResult result;
  result.outcome = ProbeOutcome::kAnswered;
  result.row = EmptyResultRow(kGroups.size());
  result.facts.connect_ms = connect_ms;
  return result;
}

ProbeResult Failed() {
  ProbeResult result;
  result.outcome = ProbeOutcome::kFailed;
  result.row = EmptyResultRow(kGroups.size());
  return result;
}

// Adds servers "s<connect ms>" (0: one that failed) in one go.
void AddTogether(ServerDetails& details, const std::vector<int64_t>& connect_ms) {
  const ServerDetails::TellingHeld held(details);
  for (int64_t ms : connect_ms)
    details.Add("s" + std::to_string(ms), ms == 0 ? Failed() : Answered(ms), kReported);
}

size_t ConnectColumn(const ServerDetailsModel& model) {
  for (size_t k = 0; k < model.columns().size(); ++k) {
    if (model.columns()[k].kind == DetailsColumnKind::kConnectMs)
      return k;
  }
  ADD_FAILURE() << "no connect column";
  return 0;
}

TEST(ServerDetailsModel, RowsReportedTogetherComeInWhereTheyAreShown) {
  struct Case {
    const char* name;
    bool sorted;  // by connect ms, descending
    bool answered_only;
    std::vector<std::string> shown;
    int insertions;  // rowsInserted signals for the second batch
  };
  const Case cases[] = {
      {"order of the reports", false, false, {"s30", "s10", "s0", "s20", "s40", "s0"}, 1},
      {"answered only", false, true, {"s30", "s10", "s20", "s40"}, 1},
      {"sorted", true, false, {"s40", "s30", "s20", "s10", "s0", "s0"}, 3},
      {"sorted, answered only", true, true, {"s40", "s30", "s20", "s10"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerDetails details;
    details.Clear(kGroups);
    ServerDetailsModel model(details);
    if (c.sorted)
      model.sort(static_cast<int>(ConnectColumn(model)), Qt::DescendingOrder);
    DetailsFilter filter;
    filter.answered_only = c.answered_only;
    model.SetFilter(filter);
    AddTogether(details, {30, 10, 0});
    int insertions = 0;
    int told = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&insertions] { ++insertions; });
    model.OnShownChanged([&told] { ++told; });
    AddTogether(details, {20, 40, 0});
    EXPECT_EQ(model.ShownEntries(), c.shown);
    EXPECT_EQ(insertions, c.insertions);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(model.rowCount(), static_cast<int>(c.shown.size()));
  }
}

}  // namespace
}  // namespace orvandel
