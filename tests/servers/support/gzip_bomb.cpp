#include "tests/servers/support/gzip_bomb.h"

#include <zlib.h>

#include <stdexcept>

namespace orvandel::test_support {

namespace {

constexpr uInt kMiB = 1 << 20;

// Raw deflate of `data` from a fresh stream, ended by a full flush: byte-aligned, not final, and
// referring to nothing before it, so such segments may follow each other in any number.
std::string DeflateSegment(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // The bound is meant for a finished stream; the spare bytes leave room for the marker of the
  // full flush, so one call is enough.
  std::string out(deflateBound(&stream, data.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FULL_FLUSH);
  out.resize(out.size() - stream.avail_out);
  // Comes before the check, so that the throw does not leak zlib's state.
  deflateEnd(&stream);
  if (status != Z_OK || stream.avail_in != 0)
    throw std::runtime_error("deflate");
  return out;
}

void AppendLittleEndian32(std::string& out, uint64_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

// The first MiB of zeros travels with the first line. With zero_mib 3, segments_ is 2; with 0, the
// test keeps the subtraction from wrapping around.
GzipBomb::GzipBomb(const std::string& first_line, uint64_t zero_mib)
    : segments_(zero_mib > 0 ? zero_mib - 1 : 0),
      decoded_bytes_(first_line.size() + zero_mib * kMiB) {
  const std::string zeros(kMiB, '\0');
  const std::string first_data = first_line + (zero_mib > 0 ? zeros : std::string());
  // The length is given because the header holds zero bytes, which would end a plain C string.
  first_ = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + DeflateSegment(first_data);
  zeros_ = DeflateSegment(zeros);
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(first_data.data()),
                    static_cast<uInt>(first_data.size()));
  const uLong zeros_crc = crc32(0L, reinterpret_cast<const Bytef*>(zeros.data()), kMiB);
  // Extends the checksum by one MiB at a time from the two sums alone, without running over the
  // zeros again.
  for (uint64_t i = 0; i < segments_; ++i)
    crc = crc32_combine(crc, zeros_crc, kMiB);
  trailer_ = std::string("\x03\x00", 2);  // a final fixed-code block holding only its end
  AppendLittleEndian32(trailer_, crc);
  AppendLittleEndian32(trailer_, decoded_bytes_);  // the size modulo 2^32
}

uint64_t GzipBomb::encoded_bytes() const {
  return first_.size() + segments_ * zeros_.size() + trailer_.size();
}

bool GzipBomb::NextPiece(std::string& piece) {
  // With segments_ 2, index 0 is the start, 1 and 2 are zeros, 3 is the trailer, and from 4 on the
  // result is false.
  const uint64_t index = next_++;
  if (index == 0)
    piece = first_;
  else if (index <= segments_)
    piece = zeros_;
  else if (index == segments_ + 1)
    piece = trailer_;
  else
    return false;
  return true;
}

}  // namespace orvandel::test_support
