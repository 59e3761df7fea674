// An application module that ends at once: what is left to time is the launch itself.
extern "C" __attribute__((visibility("default"))) int orvandel_main(int, const char16_t* const*) {
  return 0;
}
