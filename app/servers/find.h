// Moved: include app/servers/ui/server_finder.h.
#pragma once

#include "app/servers/ui/server_finder.h"
