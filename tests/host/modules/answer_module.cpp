// A module whose entry answers 42 plus its argument count: shows in-process that it was loaded
// and called with the arguments.
#include "tests/host/modules/module_entry.h"

ORVANDEL_MODULE_ENTRY int orvandel_main(int argc, const EntryText* const*) {
  return 42 + argc;
}
