// Printing a message of the executable's string table.
#pragma once

#include <windows.h>

// Writes string id (at most 511 characters) to standard output unchanged; a missing or empty
// string prints nothing.
void PrintMessage(UINT id);
