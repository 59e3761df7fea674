// Identifiers of the host's resources, shared by the resource script and the code.
#pragma once

// String table, block 17.
#define IDS_VM_UNSUPPORTED 256
#define IDS_VM_NOT_FOUND 257
#define IDS_CLASS_NOT_FOUND 258
#define IDS_BAD_CLASS_RESOURCE 259
#define IDS_NO_MAIN_CLASS 260

// RCDATA.
#define IDR_CLASS_ARCHIVE 1000
#define IDR_MAIN_CLASS 1001
