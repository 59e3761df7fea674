// Printing messages, and what our layer's resources serve: this test program carries the real
// string table plus test data (a 600-character string 300, RCDATA 2000 of 1024 bytes and 2001
// of 1025 bytes). How LoadStringA and LoadRcData read them is among the shared routine cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/print_message.h"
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

TEST(Resources, OtherModulesHaveNone) {
  const HMODULE other = reinterpret_cast<HMODULE>(&Printed);
  EXPECT_EQ(FindResourceA(other, MAKEINTRESOURCEA(IDR_MAIN_CLASS), RT_RCDATA), nullptr);
  EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
  EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_MAIN_CLASS), RT_RCDATA), nullptr);
}

}  // namespace
