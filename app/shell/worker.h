// Moved to app/base/worker.h; this forwarder goes once nothing includes it (issue 11).
#pragma once

#include "app/base/worker.h"
