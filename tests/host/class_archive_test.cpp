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

// Reads a little-endian word, highest byte first: 1C 00 00 00 gives 28. The caller must keep
// offset + 4 within bytes.
uint32_t WordAt(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

// The inverse of WordAt. It overwrites four bytes in place, so the archive keeps its length and
// only the word's meaning changes.
void SetWord(std::string* bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    (*bytes)[offset + i] = static_cast<char>(value >> (8 * i));
}

// For entries that the writer must accept; a refusal is recorded as a failure with the writer's
// text, and the test goes on.
std::string Write(const std::vector<ArchiveEntry>& entries) {
  std::string archive;
  std::string error;
  EXPECT_TRUE(WriteClassArchive(entries, &archive, &error)) << error;
  return archive;
}

// The span does not own the bytes. A test that keeps the archive must keep the string in a
// variable; a temporary is enough only when the result is checked at once.
std::optional<ClassArchive> Open(const std::string& bytes) {
  return ClassArchive::Open(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string AsText(std::span<const uint8_t> data) {
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// A header of 16 bytes, one table row of 12, the name with its zero byte (9) and the data (4) make
// 41 bytes. The name begins at 16 + 12 = 28 and the data at 28 + 9 = 37.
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
  // Names begin at 16 + 36 = 52 and data at 52 + 7 + 5 + 11 = 75. "Find" has no data, so its
  // offset, 78, is also that of the next entry, whose one byte ends the archive at 79.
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

// An empty name, a blank and a byte beyond ASCII are refused when writing. To show that the reader
// refuses them too, the layout cases below build such archives with Unchecked.
TEST(ClassArchiveWriter, RefusesNamesThatAreNotPlainAscii) {
  std::string archive;
  std::string error;
  EXPECT_FALSE(WriteClassArchive({{"", "x"}}, &archive, &error));
  EXPECT_FALSE(WriteClassArchive({{"two words", "x"}}, &archive, &error));
  EXPECT_FALSE(WriteClassArchive({{"caf\xC3\xA9", "x"}}, &archive, &error));
  EXPECT_FALSE(error.empty());
}

// The entries are deliberately not sorted by name. A name must match in full and in case, so
// neither the beginning "Quorv" nor "quorvane" finds the entry.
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failures then show the case's name.
void PrintTo(const BadArchive& c, std::ostream* out) {
  *out << c.name;
}

class ClassArchiveRejects : public ::testing::TestWithParam<BadArchive> {};

TEST_P(ClassArchiveRejects, PointersOutsideTheArchive) {
  // 62 bytes: rows at 16 and 28, names at 40 and 49, data at 54 and 58. The offsets of the cases
  // below count on exactly these entries.
  std::string bytes = Write({{"Quorvane", "data"}, {"Test", "more"}});
  SetWord(&bytes, GetParam().offset, GetParam().value);
  EXPECT_FALSE(Open(bytes));
}

// The values sit at or beyond the limits of the 62 bytes. A count of 4 needs a table up to 16 + 48
// = 64; a name offset of 16 + 24 + 14 + 8 = 62 is the first one outside; size 9 at 54 ends at 63.
// In the last case 58 + 0xFFFFFFFF wraps to 57 in 32 bits, which would look as if it were inside,
// so the reader must not rely on such a sum.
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
                           // Becomes part of the test's name, so it must be unique in the suite
                           // and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// Bytes laid out as the writer lays them out, without the writer's checks of the names.
std::string Unchecked(const std::vector<ArchiveEntry>& entries) {
  std::string table;
  std::string names;
  std::string data;
  const uint32_t names_begin = static_cast<uint32_t>(16 + 12 * entries.size());
  for (const ArchiveEntry& entry : entries) {
    // Appends the character zero; the literal "\0" would append nothing, since it ends at once
    // when read as a C string.
    names += entry.name + '\0';
    data += entry.data;
  }
  uint32_t name = names_begin;
  // Data begins after all the names, so names must be complete before the rows are written. For
  // two entries named "Test" that is 40 + 10 = 50.
  uint32_t at = names_begin + static_cast<uint32_t>(names.size());
  std::string archive = std::string("DNRC") + std::string(12, '\0');
  SetWord(&archive, 4, static_cast<uint32_t>(entries.size()));
  SetWord(&archive, 8, 1);
  for (const ArchiveEntry& entry : entries) {
    std::string row(12, '\0');
    SetWord(&row, 0, name);
    SetWord(&row, 4, static_cast<uint32_t>(entry.data.size()));
    SetWord(&row, 8, at);
    archive += row;
    name += static_cast<uint32_t>(entry.name.size() + 1);
    at += static_cast<uint32_t>(entry.data.size());
  }
  return archive + names + data;
}

// Shows that Unchecked adds no fault of its own, so the bad-name cases built with it are refused
// for their names.
TEST(ClassArchive, UncheckedLayoutOfGoodNamesIsTheWritersLayout) {
  const std::vector<ArchiveEntry> entries = {{"Quorvane", "data"}, {"Test", "more"}};
  EXPECT_EQ(Unchecked(entries), Write(entries));
}

struct BadLayout {
  const char* name;
  std::string bytes;
};

void PrintTo(const BadLayout& c, std::ostream* out) {
  *out << c.name;
}

// Each breaks one rule of the layout while every offset and size stays inside the archive.
// Entries of the good archive: names at 40 ("Quorvane") and 49 ("Test"), data at 54 ("data")
// and 58 ("more"), 62 bytes in all.
std::string Good() {
  return Write({{"Quorvane", "data"}, {"Test", "more"}});
}
std::string WithWord(size_t offset, uint32_t value) {
  std::string bytes = Good();
  SetWord(&bytes, offset, value);
  return bytes;
}
// Replaces all three words of a row, so a case also repeats those it leaves alone. The good rows
// are 40, 4, 54 and 49, 4, 58.
std::string WithRow(size_t row, uint32_t name, uint32_t size, uint32_t data) {
  std::string bytes = Good();
  SetWord(&bytes, 16 + 12 * row, name);
  SetWord(&bytes, 20 + 12 * row, size);
  SetWord(&bytes, 24 + 12 * row, data);
  return bytes;
}

class ClassArchiveLayout : public ::testing::TestWithParam<BadLayout> {};

TEST_P(ClassArchiveLayout, IsRefusedWhenARuleIsBroken) {
  EXPECT_FALSE(Open(GetParam().bytes));
}

// Some of the cases in numbers: a second name at 44 would read "vane", the tail of the first; data
// at 50 lies in "Test"; second data at 56 shares two bytes with the first, which ends at 58; a
// last size of 3 ends at 61 and leaves one byte that belongs to no entry.
INSTANTIATE_TEST_SUITE_P(
    Rules, ClassArchiveLayout,
    ::testing::Values(BadLayout{"ThirdHeaderWordNotOne", WithWord(8, 2)},
                      BadLayout{"FourthHeaderWordNotZero", WithWord(12, 1)},
                      BadLayout{"FirstNameNotRightAfterTheTable", WithRow(0, 41, 4, 54)},
                      BadLayout{"GapBetweenNames", WithRow(1, 50, 4, 58)},
                      BadLayout{"NamesOutOfEntryOrder",
                                [] {
                                  std::string bytes =
                                      WithWord(16, 49);     // the first entry named "Test"
                                  SetWord(&bytes, 28, 40);  // the second "Quorvane"
                                  return bytes;
                                }()},
                      BadLayout{"SecondNameInsideTheFirst", WithRow(1, 44, 4, 58)},
                      BadLayout{"DataInsideTheNames", WithRow(0, 40, 4, 50)},
                      BadLayout{"GapBeforeTheData",
                                [] {
                                  std::string bytes = Good();
                                  // The extra byte moves both data blocks, so their offsets grow
                                  // by one, to 55 and 59. The rows then point at the right data,
                                  // and only the gap at 54 is wrong.
                                  bytes.insert(54, 1, '-');
                                  SetWord(&bytes, 24, 55);
                                  SetWord(&bytes, 36, 59);
                                  return bytes;
                                }()},
                      BadLayout{"EntriesOverlap", WithRow(1, 49, 4, 56)},
                      BadLayout{"DataOutOfEntryOrder",
                                [] {
                                  // Swaps the two data offsets. Both blocks have 4 bytes, so they
                                  // still cover 54 to 62 without a gap or an overlap, and the
                                  // order alone is wrong.
                                  std::string bytes = WithWord(24, 58);
                                  SetWord(&bytes, 36, 54);
                                  return bytes;
                                }()},
                      BadLayout{"ByteAfterTheLastEntry", Good() + "!"},
                      BadLayout{"LastEntryShorterThanTheRest", WithRow(1, 49, 3, 58)},
                      BadLayout{"EmptyName", Unchecked({{"Quorvane", "data"}, {"", "more"}})},
                      BadLayout{"DuplicateNames", Unchecked({{"Test", "data"}, {"Test", "more"}})},
                      BadLayout{"NameWithABlank", Unchecked({{"two words", "data"}})},
                      BadLayout{"NameBeyondAscii", Unchecked({{"caf\xC3\xA9", "data"}})},
                      BadLayout{"EmptyArchiveWithTrailingBytes", Write({}) + std::string(4, '\0')}),
    [](const ::testing::TestParamInfo<BadLayout>& info) { return std::string(info.param.name); });

TEST(ClassArchive, RejectsShortArchivesAndNamesWithoutZeroByte) {
  EXPECT_FALSE(Open(""));
  EXPECT_FALSE(Open("DNRC"));
  // The length is given because the literal holds zero bytes. Its 11 bytes stop inside the third
  // header word, short of the 16 of a full header.
  EXPECT_FALSE(Open(std::string("DNRC\0\0\0\0\1\0\0", 11)));
  // With empty data the name's zero byte is the last of 37 bytes, so removing it leaves a name
  // that runs to the end of the archive without a terminator.
  std::string bytes = Write({{"Quorvane", ""}});
  bytes.pop_back();  // the name's zero byte, the archive's last
  EXPECT_FALSE(Open(bytes));
}

}  // namespace
