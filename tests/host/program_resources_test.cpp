// The resources of the built program, read back from its file: exactly what it must carry
// (tests/host/cases/program_resources.h), its class archive being the one the build wrote.
#include <gtest/gtest.h>

#include "tests/host/cases/program_resources.h"
#include "tests/host/elf_resources.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

TEST(ProgramResources, AreTheStringBlockTheMainClassAndTheArchive) {
  const std::string archive = ReadBytes(ORVANDEL_PROGRAM_ARCHIVE);
  ASSERT_EQ(archive.substr(0, 4), "DNRC");
  std::string error;
  const auto records = ReadElfResources(ORVANDEL_PROGRAM, &error);
  ASSERT_TRUE(records) << error;
  EXPECT_EQ(SummaryLines(*records), SummaryLines(ExpectedProgramResources(archive)));
}

}  // namespace
}  // namespace orvandel::test_support
