// A loadable module without the application entry.
#include "tests/host/modules/module_entry.h"

ORVANDEL_MODULE_ENTRY int something_else() {
  return 1;
}
