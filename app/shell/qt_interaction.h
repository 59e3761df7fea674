// Moved to app/widgets/qt_interaction.h; this forwarder goes once nothing includes it (issue 11).
#pragma once

#include "app/widgets/qt_interaction.h"
