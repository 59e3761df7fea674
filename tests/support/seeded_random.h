// A small random generator with a fixed seed (xorshift64), so that a test that tries many
// generated cases tries the same ones on every run and machine.
#pragma once

#include <cstdint>

namespace orvandel::test_support {

class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed == 0 ? 1 : seed) {}
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  uint64_t operator()() { return Next(); }

 private:
  uint64_t state_;  // never 0
};

}  // namespace orvandel::test_support
