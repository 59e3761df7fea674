// Conversions between ANSI text (the system code page) and UTF-16.
#pragma once

#include <windows.h>

// *out becomes a new UTF-16 copy of the NUL-terminated text, freed by the caller with
// ::operator delete. E_UNEXPECTED when the text cannot be converted (*out not written),
// E_OUTOFMEMORY when the copy cannot be allocated (*out null), else S_OK.
HRESULT AnsiToWide(LPCSTR text, LPWSTR* out);

// *out becomes a new NUL-terminated ANSI copy of length units of text (-1: up to and with its
// terminator), freed by the caller with ::operator delete. *out is null unless S_OK.
// A length of 0 gives E_UNEXPECTED.
HRESULT WideToAnsi(LPCWSTR text, int length, LPSTR* out);
