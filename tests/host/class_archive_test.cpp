// The class archive's writer (the build step) and reader (the virtual machine).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/tools/class_archive_writer.h"
#include "host/vm/class_archive.h"

namespace {

using orvandel::tools::ArchiveEntry;
using orvandel::tools::WriteClassArchive;
using orvandel::vm::ClassArchive;

uint32_t WordAt(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

void SetWord(std::string* bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    (*bytes)[offset + i] = static_cast<char>(value >> (8 * i));
}

std::string Write(const std::vector<ArchiveEntry>& entries) {
  std::string archive;
  std::string error;
  EXPECT_TRUE(WriteClassArchive(entries, &archive, &error)) << error;
  return archive;
}

std::optional<ClassArchive> Open(const std::string& bytes) {
  return ClassArchive::Open(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string AsText(std::span<const uint8_t> data) {
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

TEST(ClassArchiveWriter, OneClassLayout) {
  const std::string archive = Write({{"Quorvane", "\xCA\xFE\xBA\xBE"}});
  ASSERT_EQ(archive.size(), 16u + 12 + 9 + 4);
  EXPECT_EQ(archive.substr(0, 4), "DNRC");
  EXPECT_EQ(WordAt(archive, 4), 1u);
  EXPECT_EQ(WordAt(archive, 8), 1u);
  EXPECT_EQ(WordAt(archive, 12), 0u);
  EXPECT_EQ(WordAt(archive, 16), 28u);  // the name right after the table
  EXPECT_EQ(WordAt(archive, 20), 4u);
  EXPECT_EQ(WordAt(archive, 24), 37u);  // the data right after the name's zero byte
  EXPECT_EQ(archive.substr(28, 9), std::string("Quorvane\0", 9));
  EXPECT_EQ(archive.substr(37), "\xCA\xFE\xBA\xBE");
}

TEST(ClassArchiveWriter, EntriesBackToBackWithoutPadding) {
  const std::vector<ArchiveEntry> entries = {{"Class1", "abc"}, {"Find", ""}, {"Quorvane$1", "z"}};
  const std::string archive = Write(entries);
  uint32_t name = 16 + 12 * 3;
  uint32_t data = name + 7 + 5 + 11;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(WordAt(archive, 16 + 12 * i), name);
    EXPECT_EQ(WordAt(archive, 20 + 12 * i), entries[i].data.size());
    EXPECT_EQ(WordAt(archive, 24 + 12 * i), data);
    name += entries[i].name.size() + 1;
    data += entries[i].data.size();
  }
  EXPECT_EQ(data, archive.size());  // the last entry ends with the archive
}

TEST(ClassArchiveWriter, RefusesNamesThatAreNotPlainAscii) {
  std::string archive;
  std::string error;
  EXPECT_FALSE(WriteClassArchive({{"", "x"}}, &archive, &error));
  EXPECT_FALSE(WriteClassArchive({{"two words", "x"}}, &archive, &error));
  EXPECT_FALSE(WriteClassArchive({{"caf\xC3\xA9", "x"}}, &archive, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ClassArchive, FindsEntriesByNameInAnyOrder) {
  const std::string bytes = Write({{"Test", "t"}, {"Quorvane", "main"}, {"Find", "ff"}});
  const auto archive = Open(bytes);  // refers into bytes
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->EntryCount(), 3u);
  EXPECT_EQ(AsText(*archive->Find("Quorvane")), "main");
  EXPECT_EQ(AsText(*archive->Find("Find")), "ff");
  EXPECT_FALSE(archive->Find("Quorv"));
  EXPECT_FALSE(archive->Find("quorvane"));
}

TEST(ClassArchive, EmptyArchiveIsValid) {
  const std::string bytes = Write({});
  const auto archive = Open(bytes);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->EntryCount(), 0u);
}

struct BadArchive {
  const char* name;
  size_t offset;   // the word to change
  uint32_t value;  // its new value
};

void PrintTo(const BadArchive& c, std::ostream* out) {
  *out << c.name;
}

class ClassArchiveRejects : public ::testing::TestWithParam<BadArchive> {};

TEST_P(ClassArchiveRejects, PointersOutsideTheArchive) {
  std::string bytes = Write({{"Quorvane", "data"}, {"Test", "more"}});
  SetWord(&bytes, GetParam().offset, GetParam().value);
  EXPECT_FALSE(Open(bytes));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassArchiveRejects,
                         ::testing::Values(BadArchive{"MagicChanged", 0, 0x58524E44},
                                           BadArchive{"CountBeyondTheTable", 4, 4},
                                           BadArchive{"HugeCount", 4, 0xFFFFFFFF},
                                           BadArchive{"NameOffsetAtTheEnd", 28, 16 + 24 + 14 + 8},
                                           BadArchive{"NameOffsetFarOutside", 16, 0xFFFFFFF0},
                                           BadArchive{"SizeBeyondTheEnd", 20, 9},
                                           BadArchive{"DataOffsetBeyondTheEnd", 24, 0x7FFFFFFF},
                                           BadArchive{"OffsetPlusSizeWrapsAround", 32, 0xFFFFFFFF}),
                         [](const ::testing::TestParamInfo<BadArchive>& info) {
                           return std::string(info.param.name);
                         });

TEST(ClassArchive, RejectsShortArchivesAndNamesWithoutZeroByte) {
  EXPECT_FALSE(Open(""));
  EXPECT_FALSE(Open("DNRC"));
  EXPECT_FALSE(Open(std::string("DNRC\0\0\0\0\1\0\0", 11)));
  std::string bytes = Write({{"Quorvane", ""}});
  bytes.pop_back();  // the name's zero byte, the archive's last
  EXPECT_FALSE(Open(bytes));
}

}  // namespace
