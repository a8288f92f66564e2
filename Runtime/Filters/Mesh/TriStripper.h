#pragma once

#include <vector>

#include "Runtime/Utilities/Types.h"

// Triangle-strip helpers over 16-bit strip indices. Window i covers indices i, i + 1, i + 2; a window with a
// repeated index is degenerate and holds no triangle; odd windows swap their first two indices to keep the
// winding.

// The windows whose three indices are pairwise different.
UInt32 CountTrianglesInStrip(const UInt16* indices, UInt32 count);
// Writes the strip's triangles as a list; returns the indices written (3 per triangle).
UInt32 StripToTriangles(const UInt16* indices, UInt32 count, UInt16* out);
UInt32 StripToTriangles(const UInt16* indices, UInt32 count, UInt32* out);
// Appends the strip's triangles to a 32-bit list.
void AppendStripAsTriangles(const UInt16* indices, UInt32 count, std::vector<UInt32>& out);
// Turns a 32-bit triangle list into one strip; 1 with the strip in out, or 0 with out left alone when the
// triangles do not make one strip.
int Stripify(const UInt32* triangles, UInt32 indexCount, std::vector<UInt32>& out);
