// The reference: a program linked with the module, calling its entry directly.
extern "C" int orvandel_main(int argc, const char16_t* const* argv);

int main() {
  return orvandel_main(0, nullptr);
}
