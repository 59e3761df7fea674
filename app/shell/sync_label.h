// Moved to app/widgets/sync_label.h; this forwarder goes once nothing includes it (issue 11).
#pragma once

#include "app/widgets/sync_label.h"
