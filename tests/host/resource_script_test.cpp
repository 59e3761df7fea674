// The resource compiler's reading of scripts: what a script compiles to, and the mistakes it
// reports with their place instead of compiling something else.
#include <gtest/gtest.h>

#include <string>

#include "host/tools/resource_script.h"
#include "tests/support/temp_dir.h"

namespace {

using orvandel::test_support::TempDir;
using orvandel::test_support::WriteBytes;
using orvandel::tools::CompileResourceScript;
using orvandel::tools::ScriptResult;

// The script is written as test.rc into the case's own folder, so files placed there beforehand
// can be named in it without a path. A second call with the same folder overwrites the script.
ScriptResult Compile(const TempDir& dir, const std::string& script) {
  WriteBytes(dir.File("test.rc"), script);
  return CompileResourceScript(dir.File("test.rc"), {});
}

// The script takes one identifier from an included header and gives 257 before 256, so the test
// also covers the include, the comment after a define and the ordering by identifier.
TEST(ResourceScript, StringTableBecomesABlockOfSixteenCountedTexts) {
  TempDir dir;
  WriteBytes(dir.File("ids.h"), "#pragma once\n#define IDS_FIRST 257 // a comment\n");
  const auto result =
      Compile(dir,
              "#include \"ids.h\"\n"
              "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
              "STRINGTABLE\nBEGIN\n  IDS_FIRST \"a\\n\"\n  256, \"\"\"q\"\"\"\nEND\n");
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.resources.size(), 1u);
  const auto& block = result.resources[0];
  EXPECT_EQ(block.type, 6u);
  // A block holds sixteen identifiers and is numbered id / 16 + 1: 256 and 257 both give 17, in
  // slots 0 and 1.
  EXPECT_EQ(block.id, 17u);
  // The sublanguage stands above the ten bits of the primary language: (1 << 10) | 9 = 1033.
  EXPECT_EQ(block.language, 1033u);
  // 256: "q" in quotes; 257: a and a line feed; 14 empty slots.
  const std::string expected = std::string("\x03\x00\"\x00q\x00\"\x00", 8) +
                               std::string(
                                   "\x02\x00"
                                   "a\x00\n\x00",
                                   6) +
                               std::string(28, '\0');
  // Each slot is a 16-bit count followed by that many UTF-16 units, low byte first, with no
  // terminator. That makes 8 bytes for three units, 6 for two, and 2 for each of the 14 empty
  // slots: 42 in all.
  EXPECT_EQ(block.bytes, expected);
}

TEST(ResourceScript, RcdataFromTextsNumbersAndFiles) {
  TempDir dir;
  WriteBytes(dir.File("blob.bin"), "xyz");
  const auto result = Compile(dir,
                              "/* neutral */ LANGUAGE 0, 0\n"
                              "1001 RCDATA { \"Q\\0\", 0x4142, 7L, \"\\x7F\" }\n"
                              "1000 RCDATA \"blob.bin\"\n");
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.resources.size(), 2u);
  // Texts get no terminator of their own, a plain number takes two bytes and one with L takes
  // four, low byte first: 2 + 2 + 4 + 1 = 9. The explicit length keeps the zeros inside the
  // expected string.
  EXPECT_EQ(result.resources[0].bytes, std::string("Q\0\x42\x41\x07\0\0\0\x7F", 9));
  EXPECT_EQ(result.resources[0].language, 0u);
  EXPECT_EQ(result.resources[1].id, 1000u);
  // For data named by a file, the result gives the file's absolute path, here resolved from the
  // script's folder.
  EXPECT_EQ(result.resources[1].file, std::filesystem::absolute(dir.File("blob.bin")).string());
}

struct BadScript {
  const char* name;
  const char* script;
  const char* complaint;  // part of the error text
};

// GoogleTest finds this by the argument's type and shows the case's name in place of the raw bytes
// of the struct.
void PrintTo(const BadScript& c, std::ostream* out) {
  *out << c.name;
}

class ResourceScriptRejects : public ::testing::TestWithParam<BadScript> {};

TEST_P(ResourceScriptRejects, WithTheLineItStandsOn) {
  TempDir dir;
  const auto result = Compile(dir, std::string("\n") + GetParam().script);
  EXPECT_NE(result.error.find("test.rc:2: "), std::string::npos) << result.error;
  EXPECT_NE(result.error.find(GetParam().complaint), std::string::npos) << result.error;
  EXPECT_TRUE(result.resources.empty());
}

// The names become parts of test names, so they must be unique and made of letters and digits.
// 70000 is refused because 16 bits end at 65535.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceScriptRejects,
    ::testing::Values(
        BadScript{"MissingFile", "1000 RCDATA \"absent.bin\"", "cannot find absent.bin"},
        BadScript{"TwiceTheSameId", "5 RCDATA { \"a\" } 5 RCDATA { \"b\" }", "defined twice"},
        BadScript{"TwiceTheSameString", "STRINGTABLE { 1 \"a\" 1 \"b\" }", "defined twice"},
        BadScript{"UnknownEscape", "5 RCDATA { \"\\q\" }", "unknown escape"},
        BadScript{"UnterminatedText", "5 RCDATA { \"abc }", "unterminated text"},
        BadScript{"NonAsciiString", "STRINGTABLE { 1 \"caf\xC3\xA9\" }", "ASCII"},
        BadScript{"OtherResourceType", "1 ICON \"x.ico\"", "only STRINGTABLE and RCDATA"},
        BadScript{"UnknownDirective", "#ifdef X", "unsupported directive"},
        BadScript{"IdentifierTooLarge", "70000 RCDATA { \"a\" }", "16 bits"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

}  // namespace
