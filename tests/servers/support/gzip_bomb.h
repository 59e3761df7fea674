// A gzip body whose decoded size is far beyond its size on the wire, made piece by piece: a
// first line of text, then a long run of zero bytes without any line end. Each megabyte of
// zeros is one self-contained deflate segment (a full flush), repeated as often as needed.
#pragma once

#include <cstdint>
#include <string>

namespace orvandel::test_support {

class GzipBomb {
 public:
  // `first_line` (with its line end) followed by `zero_mib` MiB of zero bytes.
  GzipBomb(const std::string& first_line, uint64_t zero_mib);

  uint64_t decoded_bytes() const { return decoded_bytes_; }
  uint64_t encoded_bytes() const;  // the whole body on the wire

  // Fills `piece` with the next part of the body; false once the body has been given whole.
  bool NextPiece(std::string& piece);

 private:
  std::string first_;    // gzip header and the segment of the first line and one MiB of zeros
  std::string zeros_;    // the segment of one MiB of zeros
  std::string trailer_;  // final empty block, CRC-32 and size of the decoded bytes
  uint64_t segments_;    // zero segments after the first
  uint64_t decoded_bytes_;
  uint64_t next_ = 0;  // pieces given so far
};

}  // namespace orvandel::test_support
