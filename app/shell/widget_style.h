// Moved to app/widgets/widget_style.h; this forwarder goes once nothing includes it (issue 11).
#pragma once

#include "app/widgets/widget_style.h"
