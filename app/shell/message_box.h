// Moved to app/widgets/message_box.h; this forwarder goes once nothing includes it (issue 11).
#pragma once

#include "app/widgets/message_box.h"
