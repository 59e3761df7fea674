// Taking values from the front of a fuzz input, the rest staying as bytes (a small stand-in for
// libFuzzer's FuzzedDataProvider that every compiler of the project builds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace orvandel::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The next sizeof(T) bytes as a T; missing bytes count as zero.
  template <typename T>
  T Take() {
    static_assert(std::is_trivially_copyable_v<T>);
    unsigned char bytes[sizeof(T)] = {};
    const size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
    if (n == 0)
      return T{};  // an empty input may come with no buffer at all: nothing to copy from
    std::memcpy(bytes, data_, n);
    data_ += n;
    size_ -= n;
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

  // A number from `low` to `high`, both included, made of the next bytes.
  size_t TakeInRange(size_t low, size_t high) {
    return low + static_cast<size_t>(Take<uint32_t>()) % (high - low + 1);
  }

  // Every byte not taken yet.
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_), size_);
    data_ += size_;
    size_ = 0;
    return rest;
  }

 private:
  const uint8_t* data_;  // the first byte not taken
  size_t size_;          // bytes left
};

}  // namespace orvandel::fuzz
