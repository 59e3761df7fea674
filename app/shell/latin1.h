// Moved to app/widgets/latin1.h; this forwarder goes once nothing includes it (issue 11).
#pragma once

#include "app/widgets/latin1.h"
