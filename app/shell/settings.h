// Moved to app/base/settings.h; this forwarder goes once nothing includes it (issue 11).
#pragma once

#include "app/base/settings.h"
