// Moved to app/base/thread_start.h; this forwarder goes once nothing includes it (issue 11).
#pragma once

#include "app/base/thread_start.h"
