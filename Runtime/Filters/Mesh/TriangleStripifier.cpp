/*
 * Builds triangle strips from an indexed list, and its calls must run in order. Init copies the
 * faces, and BuildLinks pairs the faces that share an edge. Compute then takes untagged faces in
 * order of fewest neighbours and has BuildBestStrip grow the longest strip through each one, and
 * JoinStrips splices all the strips into one. m_Tags marks the faces already placed and lives only
 * during Compute. m_StripIndices and m_StripLengths hold the strips back to back until the join.
 */
#include "Runtime/Filters/Mesh/TriangleStripifier.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Filters/Mesh/RadixRankSorter.h"

namespace
{
constexpr UInt32 kNone = 0xFFFFFFFFU;
constexpr UInt32 kNoEdge = 255;
// Face numbers must fit in the low 30 bits of a link, because the top two bits carry the
// neighbour's edge number.
constexpr UInt32 kMaxFaces = 1U << 30;

struct Edge
{
    UInt32 smaller, larger, face;
};
} // namespace

// Edges 0, 1 and 2 are {p, q}, {p, r} and {q, r}, the same numbering as BuildLinks and the link
// layout; the order of a and b is ignored.
UInt32 TriangleStripifier::Face::FindEdge(UInt32 a, UInt32 b) const
{
    const UInt32 p = vertex[0], q = vertex[1], r = vertex[2];
    if ((p == a && q == b) || (p == b && q == a))
        return 0;
    if ((p == a && r == b) || (p == b && r == a))
        return 1;
    if ((q == a && r == b) || (q == b && r == a))
        return 2;
    return kNoEdge;
}

// Looks for a to b (b to a when flipped) in the winding p, q, r, numbered like FindEdge: p to q is
// 0, r to p is 1, q to r is 2.
UInt32 TriangleStripifier::Face::FindDirectedEdge(UInt32 a, UInt32 b, bool flipped) const
{
    if (flipped)
        std::swap(a, b);
    const UInt32 p = vertex[0], q = vertex[1], r = vertex[2];
    if (p == a && q == b)
        return 0;
    if (r == a && p == b)
        return 1;
    if (q == a && r == b)
        return 2;
    return kNoEdge;
}

UInt32 TriangleStripifier::Face::OppositeVertex(UInt32 a, UInt32 b) const
{
    switch (FindEdge(a, b))
    {
    case 0:
        return vertex[2];
    case 1:
        return vertex[1];
    case 2:
        return vertex[0];
    default:
        return kNone;
    }
}

bool TriangleStripifier::Init(const UInt32* indices, UInt32 faceCount)
{
    // Releasing first means a failed Init leaves no faces, so a later Compute returns false.
    Release();
    if (indices == nullptr || faceCount == 0 || faceCount >= kMaxFaces)
        return false;
    m_Faces.resize(faceCount);
    for (UInt32 f = 0; f < faceCount; ++f)
    {
        for (int i = 0; i < 3; ++i)
        {
            m_Faces[f].vertex[i] = indices[3 * f + i];
            m_Faces[f].link[i] = kNone;
        }
    }
    if (!BuildLinks())
    {
        m_Faces.clear();
        return false;
    }
    return true;
}

bool TriangleStripifier::BuildLinks()
{
    const UInt32 faceCount = UInt32(m_Faces.size());
    const UInt32 edgeCount = faceCount * 3;
    std::vector<Edge> edges(edgeCount);
    for (UInt32 f = 0; f < faceCount; ++f)
    {
        const UInt32* v = m_Faces[f].vertex;
        const UInt32 pairs[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
        for (int e = 0; e < 3; ++e)
            edges[3 * f + e] = Edge{std::min(pairs[e][0], pairs[e][1]), std::max(pairs[e][0], pairs[e][1]), f};
    }
    std::vector<UInt32> keys(edgeCount);
    RadixRankSorter sorter;
    // The sorter chains stable sorts and the last sort is the primary key, so edges end ordered by
    // larger, then smaller, then face, with each shared vertex pair in one run.
    for (UInt32 Edge::*field : {&Edge::face, &Edge::smaller, &Edge::larger})
    {
        for (UInt32 i = 0; i < edgeCount; ++i)
            keys[i] = edges[i].*field;
        sorter.Sort(keys.data(), edgeCount, true);
    }
    const UInt32* order = sorter.GetRanks();

    auto link = [this](UInt32 a, UInt32 b, UInt32 first, UInt32 second)
    {
        const UInt32 ea = m_Faces[a].FindEdge(first, second);
        const UInt32 eb = m_Faces[b].FindEdge(first, second);
        if (ea == kNoEdge || eb == kNoEdge)
            return false;
        m_Faces[a].link[ea] = b | (eb << 30);
        m_Faces[b].link[eb] = a | (ea << 30);
        return true;
    };
    UInt32 smaller = edges[order[0]].smaller, larger = edges[order[0]].larger;
    UInt32 found[2] = {edges[order[0]].face, 0};
    int foundCount = 1;
    for (UInt32 i = 1; i < edgeCount; ++i)
    {
        const Edge& edge = edges[order[i]];
        if (edge.smaller == smaller && edge.larger == larger)
        {
            if (foundCount == 2)
                return false; // a third face on one edge
            found[foundCount++] = edge.face;
            continue;
        }
        // A run of one face is a boundary edge and keeps kNone; a run of two links both faces to
        // each other.
        if (foundCount == 2 && !link(found[0], found[1], smaller, larger))
            return false;
        smaller = edge.smaller;
        larger = edge.larger;
        found[0] = edge.face;
        foundCount = 1;
    }
    return foundCount != 2 || link(found[0], found[1], smaller, larger);
}

// For each face, appends the vertex opposite the last edge, tags the face and crosses edge
// (middle, newest). It stops at a boundary, at a tagged face, or at a neighbour not wound the way
// the next window needs, which parity tracks. Returns the faces walked plus 2.
UInt32 TriangleStripifier::WalkStrip(UInt32 face, UInt32 oldest, UInt32 middle, UInt32* strip, UInt32* faces,
                                     UInt8* tags, int parity) const
{
    strip[0] = oldest;
    strip[1] = middle;
    UInt32 length = 2;
    UInt32 faceCount = 0;
    for (;;)
    {
        const UInt32 newest = m_Faces[face].OppositeVertex(oldest, middle);
        strip[length++] = newest;
        faces[faceCount++] = face;
        tags[face] = 1;
        const UInt32 edge = m_Faces[face].FindEdge(middle, newest);
        if (edge == kNoEdge || m_Faces[face].link[edge] == kNone)
            break;
        parity ^= 1;
        const UInt32 neighbour = m_Faces[face].link[edge] & (kMaxFaces - 1);
        if (tags[neighbour] != 0 || m_Faces[neighbour].FindDirectedEdge(middle, newest, parity == 1) == kNoEdge)
            break;
        face = neighbour;
        oldest = middle;
        middle = newest;
    }
    return length;
}

// Each attempt walks forward from one of the face's directed edges, reverses the result, then
// walks back through the start face and across its start edge. The two walks share three entries,
// hence first + second - 3. For faces (0, 1, 2), (2, 1, 3) started at face 0, attempt 0 walks 0,
// 1, 2, 3 and reverses it to 3, 2, 1, 0. The second walk adds nothing, so the length is 4 + 3 - 3
// = 4.
UInt32 TriangleStripifier::BuildBestStrip(UInt32 face)
{
    const UInt32* v = m_Faces[face].vertex;
    const UInt32 starts[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
    UInt32 lengths[3], firstLengths[3];
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::vector<UInt32>& strip = m_Work[attempt];
        std::vector<UInt32>& faces = m_WorkFaces[attempt];
        std::fill(strip.begin(), strip.end(), kNone);
        std::fill(faces.begin(), faces.end(), kNone);
        // Each attempt sees the faces placed by earlier strips but not the faces a previous
        // attempt walked.
        m_WorkTags = m_Tags;
        const UInt32 first =
            WalkStrip(face, starts[attempt][0], starts[attempt][1], strip.data(), faces.data(), m_WorkTags.data(), 0);
        std::reverse(strip.begin(), strip.begin() + first);
        std::reverse(faces.begin(), faces.begin() + (first - 2));
        const UInt32 second = WalkStrip(face, strip[first - 3], strip[first - 2], strip.data() + first - 3,
                                        faces.data() + first - 3, m_WorkTags.data(), 1);
        lengths[attempt] = first + second - 3;
        firstLengths[attempt] = first;
    }
    int best = 0;
    for (int attempt = 1; attempt < 3; ++attempt)
        if (lengths[attempt] > lengths[best])
            best = attempt;

    std::vector<UInt32>& strip = m_Work[best];
    const UInt32 used = lengths[best] - 2;
    for (UInt32 i = 0; i < used; ++i)
        m_Tags[m_WorkFaces[best][i]] = 1;

    // A lone triangle (0, 1, 2) gives 2, 1, 0 after an odd first walk of 3; the swap below makes
    // it 2, 0, 1.
    UInt32 length = lengths[best];
    if (firstLengths[best] & 1)
    {
        // An odd first walk leaves the strip wound the wrong way.
        if (length == 3 || length == 4)
            std::swap(strip[1], strip[2]);
        else
        {
            // Reversing flips each triangle's vertex order. When the length minus the first walk's
            // length is odd, the first index is also repeated, which shifts every window's parity
            // by one and uses the work buffer's spare slot.
            std::reverse(strip.begin(), strip.begin() + length);
            if ((length - firstLengths[best]) & 1)
            {
                std::copy_backward(strip.begin(), strip.begin() + length, strip.begin() + length + 1);
                ++length;
            }
        }
    }
    m_StripIndices.insert(m_StripIndices.end(), strip.begin(), strip.begin() + length);
    m_StripLengths.push_back(length);
    return used;
}

bool TriangleStripifier::Compute(std::vector<UInt32>& out)
{
    if (m_Faces.empty())
        return false;
    const UInt32 faceCount = UInt32(m_Faces.size());
    m_StripLengths.clear();
    m_StripIndices.clear();
    m_StripCount = 0;
    m_Tags.assign(faceCount, 0);
    for (int i = 0; i < 3; ++i)
    {
        m_Work[i].assign(faceCount + 5, kNone);
        m_WorkFaces[i].assign(faceCount + 2, kNone);
    }
    std::vector<UInt32> valences(faceCount);
    for (UInt32 f = 0; f < faceCount; ++f)
        for (UInt32 link : m_Faces[f].link)
            valences[f] += link != kNone ? 1 : 0;
    RadixRankSorter sorter;
    const UInt32* order = sorter.Sort(valences.data(), faceCount, true).GetRanks();

    UInt32 facesUsed = 0;
    UInt32 position = 0;
    while (facesUsed < faceCount)
    {
        // Tags are not cleared during Compute, so position only moves forward. Each strip tags at
        // least its start face, so the loop ends.
        while (position < faceCount && m_Tags[order[position]] != 0)
            ++position;
        if (position == faceCount)
            break;
        facesUsed += BuildBestStrip(order[position]);
    }
    m_Tags.clear();
    JoinStrips(out);
    m_StripCount = 1;
    return true;
}

// Bridges strips by repeating the last index and then the next strip's first index, which adds
// only degenerate windows, and starts each strip at an even position. For out 0, 1, 2 and a next
// strip 3, 4, 5, the bridge gives 0, 1, 2, 2, 3. The odd size then adds another 3, and the strip
// starts at position 6.
void TriangleStripifier::JoinStrips(std::vector<UInt32>& out) const
{
    out.clear();
    size_t offset = 0;
    for (size_t s = 0; s < m_StripLengths.size(); ++s)
    {
        const UInt32* indices = m_StripIndices.data() + offset;
        UInt32 length = m_StripLengths[s];
        offset += length;
        if (s != 0)
        {
            out.push_back(out.back());
            out.push_back(indices[0]);
        }
        if (out.size() & 1)
        {
            // A strip that begins with a repeated index already holds the spare entry, so dropping
            // one copy evens the parity.
            if (length >= 2 && indices[0] == indices[1])
            {
                ++indices;
                --length;
            }
            else
                out.push_back(indices[0]);
        }
        out.insert(out.end(), indices, indices + length);
    }
}

void TriangleStripifier::Release()
{
    m_Faces.clear();
    m_Tags.clear();
    m_StripLengths.clear();
    m_StripIndices.clear();
    m_StripCount = 0;
}
