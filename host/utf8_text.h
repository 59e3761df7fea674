// The host's UTF-8 decoder for the main class name. It follows the host's own simple table, not
// full UTF-8: a lead byte below 0x80 is one byte, a lead of the form 110xxxxx starts a group of
// two, any other byte of 0x80 or more a group of three; the bytes after a lead are taken
// unchecked (their low six bits); every group gives one 16-bit unit. A zero byte ends the text,
// also inside a group, whose incomplete group then gives nothing; no byte after it is read.
#pragma once

#include <windows.h>

// The number of units the NUL-terminated text decodes to.
int CountUtf8Units(const char* text);

// Writes the first count units of text to out[0..count). Nothing when count <= 0.
// REQUIRES: count <= CountUtf8Units(text); out holds count units.
void DecodeUtf8(const char* text, int count, WCHAR* out);

// A new NUL-terminated UTF-16 decoding of text in memory from LocalAlloc (the caller frees it
// with LocalFree), or null when that memory cannot be had.
LPWSTR Utf8ToWide(const char* text);
