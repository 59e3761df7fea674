// The shared routine cases (tests/host/cases/routines.cpp) against our layer, in this process:
// it carries the unit tests' resources.
#include <gtest/gtest.h>

#include "tests/host/cases/routine_run.h"
#include "tests/host/cases/routines.h"

namespace orvandel::test_support {
namespace {

class Routines : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(Routines, ReportAsTheCaseSays) {
  const RoutineCase& c = GetParam();
  EXPECT_EQ(RunRoutine(c), ExpectedResult(c, Platform::kLinux));
}

INSTANTIATE_TEST_SUITE_P(Cases, Routines, ::testing::ValuesIn(RoutineCases()),
                         [](const ::testing::TestParamInfo<RoutineCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace orvandel::test_support
