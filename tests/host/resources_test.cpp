// The executable's resources through the host's routines: this test program carries the real
// string table plus test data (a 600-character string 300, RCDATA 2000 of 1024 bytes and 2001
// of 1025 bytes).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/print_message.h"
#include "host/rc_data.h"
#include "host/resource_ids.h"

namespace {

std::string Printed(UINT id) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  PrintMessage(id);
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

TEST(PrintMessage, PrintsEachMessageExactly) {
  EXPECT_EQ(Printed(IDS_VM_UNSUPPORTED),
            "The Java Virtual Machine does not support this application.\n");
  EXPECT_EQ(Printed(IDS_VM_NOT_FOUND),
            "Unable to start the application.  The Java Virtual Machine cannot be found.\n");
  EXPECT_EQ(Printed(IDS_CLASS_NOT_FOUND),
            "Unable to start the application.  Unable to locate class file.\n");
  EXPECT_EQ(Printed(IDS_BAD_CLASS_RESOURCE),
            "Unable to start the application.  Invalid class resource.\n");
  EXPECT_EQ(Printed(IDS_NO_MAIN_CLASS),
            "Unable to start the application.  No main class specified.\n");
}

TEST(PrintMessage, EmptyAndMissingStringsPrintNothing) {
  for (UINT id = 261; id <= 271; ++id)
    EXPECT_EQ(Printed(id), "") << id;
  EXPECT_EQ(Printed(255), "");
  EXPECT_EQ(Printed(4000), "");
}

TEST(PrintMessage, LongTextIsCutTo511Characters) {
  EXPECT_EQ(Printed(300), std::string(511, 'x'));
}

TEST(LoadString, ReportsTheLengthCopied) {
  char buffer[8];
  EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 300, buffer, 8), 7);
  EXPECT_EQ(std::string(buffer), "xxxxxxx");
  EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 262, buffer, 8), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST(LoadRcData, ResourceAsLargeAsTheCapacityFits) {
  std::vector<char> buffer(1024);
  DWORD size = 1024;
  EXPECT_EQ(LoadRcData(2000, buffer.data(), &size), 1);
  EXPECT_EQ(size, 1024u);
  EXPECT_EQ(std::string(buffer.data(), 1024), std::string(1024, 'r'));
}

TEST(LoadRcData, LargerResourceIsRefusedWithItsRealSize) {
  std::vector<char> buffer(1024, '-');
  DWORD size = 1024;
  EXPECT_EQ(LoadRcData(2001, buffer.data(), &size), 0);
  EXPECT_EQ(size, 1025u);
  EXPECT_EQ(buffer[0], '-');
}

TEST(LoadRcData, MainClassIsNineBytes) {
  char buffer[1024];
  DWORD size = sizeof buffer;
  ASSERT_EQ(LoadRcData(IDR_MAIN_CLASS, buffer, &size), 1);
  EXPECT_EQ(std::string(buffer, size), std::string("Quorvane\0", 9));
}

TEST(LoadRcData, MissingResourceGivesSizeZero) {
  char buffer[16];
  DWORD size = sizeof buffer;
  EXPECT_EQ(LoadRcData(2002, buffer, &size), 0);
  EXPECT_EQ(size, 0u);
  // A string block is not RCDATA.
  size = sizeof buffer;
  EXPECT_EQ(LoadRcData(17, buffer, &size), 0);
}

TEST(LoadRcData, NullBufferOrSizeLeavesSizeUntouched) {
  DWORD size = 77;
  EXPECT_EQ(LoadRcData(IDR_MAIN_CLASS, nullptr, &size), 0);
  EXPECT_EQ(size, 77u);
  char buffer[16];
  EXPECT_EQ(LoadRcData(IDR_MAIN_CLASS, buffer, nullptr), 0);
}

TEST(Resources, OtherModulesHaveNone) {
  const HMODULE other = reinterpret_cast<HMODULE>(&Printed);
  EXPECT_EQ(FindResourceA(other, MAKEINTRESOURCEA(IDR_MAIN_CLASS), RT_RCDATA), nullptr);
  EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
  EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_MAIN_CLASS), RT_RCDATA), nullptr);
}

}  // namespace
