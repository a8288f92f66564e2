/*
 * Expands 16-bit triangle strips into triangle lists, and wraps TriangleStripifier to turn a
 * 32-bit list into one strip. The counter and the writer test each window the same way, so
 * AppendStripAsTriangles can size its output from the count before writing into it.
 */
#include "Runtime/Filters/Mesh/TriStripper.h"

#include "Runtime/Filters/Mesh/TriangleStripifier.h"

namespace
{
template <class T> UInt32 WriteStripTriangles(const UInt16* indices, UInt32 count, T* out)
{
    UInt32 written = 0;
    for (UInt32 i = 0; i + 2 < count; ++i)
    {
        const UInt16 a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a == b || b == c || a == c)
            continue;
        // For the odd window 3 of {0, 1, 2, 2, 3, 4}, this writes 3, 2, 4.
        out[written++] = (i & 1) ? b : a;
        out[written++] = (i & 1) ? a : b;
        out[written++] = c;
    }
    return written;
}
} // namespace

UInt32 CountTrianglesInStrip(const UInt16* indices, UInt32 count)
{
    UInt32 triangles = 0;
    for (UInt32 i = 0; i + 2 < count; ++i)
        if (indices[i] != indices[i + 1] && indices[i + 1] != indices[i + 2] && indices[i] != indices[i + 2])
            ++triangles;
    return triangles;
}

UInt32 StripToTriangles(const UInt16* indices, UInt32 count, UInt16* out)
{
    return WriteStripTriangles(indices, count, out);
}

UInt32 StripToTriangles(const UInt16* indices, UInt32 count, UInt32* out)
{
    return WriteStripTriangles(indices, count, out);
}

void AppendStripAsTriangles(const UInt16* indices, UInt32 count, std::vector<UInt32>& out)
{
    const size_t start = out.size();
    out.resize(start + size_t(CountTrianglesInStrip(indices, count)) * 3);
    // When the strip has no triangles, the write is skipped and out stays as it was.
    if (out.size() != start)
        StripToTriangles(indices, count, out.data() + start);
}

int Stripify(const UInt32* triangles, UInt32 indexCount, std::vector<UInt32>& out)
{
    TriangleStripifier stripifier;
    // Fewer than 3 indices give 0 faces, which Init rejects.
    if (!stripifier.Init(triangles, indexCount / 3))
        return 0;
    std::vector<UInt32> strip;
    if (!stripifier.Compute(strip) || stripifier.GetStripCount() != 1)
        return 0;
    // out changes only here, so every failed step above leaves it as it was.
    out.swap(strip);
    return 1;
}
