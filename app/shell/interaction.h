// Moved to app/widgets/interaction.h; this forwarder goes once nothing includes it (issue 11).
#pragma once

#include "app/widgets/interaction.h"
