// A module whose entry answers 42 plus its argument count: shows in-process that it was loaded
// and called with the arguments.
extern "C" __attribute__((visibility("default"))) int orvandel_main(int argc,
                                                                    const char16_t* const*) {
  return 42 + argc;
}
