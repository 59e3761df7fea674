// Moved: include app/groups/ui/update_groups_dialog.h.
#pragma once

#include "app/groups/ui/update_groups_dialog.h"
