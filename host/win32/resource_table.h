// The layout of the resource table that host/tools/compile_resources writes into an assembler
// file, and that FindResourceA searches. All fields are 32-bit, in the machine's byte order.
#pragma once

#include <cstdint>

namespace orvandel::win32 {

struct ResourceTableHeader {
  uint32_t count;     // number of entries that follow
  uint32_t reserved;  // 0
};

struct ResourceTableEntry {
  uint32_t type;      // integer resource type (RT_STRING 6, RT_RCDATA 10)
  uint32_t id;        // integer identifier; for RT_STRING the block number
  uint32_t language;  // language identifier (0 = neutral)
  uint32_t size;      // bytes of data
  uint32_t offset;    // where the data begins, counted from the table's first byte
};

}  // namespace orvandel::win32

// Defined by the generated assembler file that each executable links.
extern "C" const unsigned char orvandel_resource_table[];
