// Moved to app/widgets/flat_button_style.h; this forwarder goes once nothing includes it (issue
// 11).
#pragma once

#include "app/widgets/flat_button_style.h"
