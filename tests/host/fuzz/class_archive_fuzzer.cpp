// libFuzzer target: the class archive reader on any bytes. Every entry it accepts must lie
// inside the input (AddressSanitizer checks each byte touched), and finding an entry by its own
// name must give an entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/vm/class_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto archive = orvandel::vm::ClassArchive::Open(std::span<const uint8_t>(data, size));
  if (!archive)
    return 0;
  unsigned sum = 0;
  for (size_t i = 0; i < archive->EntryCount(); ++i) {
    for (char c : archive->NameAt(i))
      sum += static_cast<unsigned char>(c);
    for (uint8_t byte : archive->DataAt(i))
      sum += byte;
    if (!archive->Find(archive->NameAt(i)))
      std::abort();
  }
  volatile unsigned keep = sum;
  (void)keep;
  return 0;
}
