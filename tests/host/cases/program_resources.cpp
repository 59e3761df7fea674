#include "tests/host/cases/program_resources.h"

#include "tests/host/cases/messages.h"

namespace orvandel::test_support {
namespace {

void AppendUnit(uint16_t unit, std::string* out) {
  out->push_back(static_cast<char>(unit & 0xFF));
  out->push_back(static_cast<char>(unit >> 8));
}

// A block of the standard string table: 16 texts, each its length in UTF-16 units and then the
// units.
std::string StringBlock(const std::vector<std::string>& texts) {
  std::string block;
  for (size_t slot = 0; slot < 16; ++slot) {
    const std::string text = slot < texts.size() ? texts[slot] : "";
    AppendUnit(static_cast<uint16_t>(text.size()), &block);
    for (char c : text)
      AppendUnit(static_cast<unsigned char>(c), &block);
  }
  return block;
}

}  // namespace

std::vector<ResourceRecord> ExpectedProgramResources(const std::string& archive) {
  return {
      {6, 17, 1033,
       StringBlock({kVmUnsupported, kVmNotFound, kClassNotFound, kBadClassResource, kNoMainClass})},
      {10, 1001, 0, std::string("Quorvane\0", 9)},
      {10, 1000, 0, archive},
  };
}

}  // namespace orvandel::test_support
