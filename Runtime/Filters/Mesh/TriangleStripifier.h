#pragma once

#include <vector>

#include "Runtime/Utilities/Types.h"

// Turns an indexed triangle list into strips that follow face adjacency, then joins them with repeated indices
// into one strip of consistent winding.
class TriangleStripifier
{
public:
    // Builds the face adjacency; false when there are no faces, too many, or an edge three faces share.
    bool Init(const UInt32* indices, UInt32 faceCount);
    // Builds and joins the strips into out; false without adjacency.
    bool Compute(std::vector<UInt32>& out);
    void Release();
    // Strips in the result: 1 after a successful Compute.
    UInt32 GetStripCount() const { return m_StripCount; }

    // One face: its vertices and, per edge {p, q}, {p, r}, {q, r}, the neighbour's face number in bits 0 to 29
    // and the shared edge's number inside the neighbour in bits 30 and 31 (all ones: none).
    struct Face
    {
        UInt32 vertex[3];
        UInt32 link[3];
        UInt32 FindEdge(UInt32 a, UInt32 b) const;
        UInt32 FindDirectedEdge(UInt32 a, UInt32 b, bool flipped) const;
        UInt32 OppositeVertex(UInt32 a, UInt32 b) const;
    };

private:
    bool BuildLinks();
    UInt32 WalkStrip(UInt32 face, UInt32 oldest, UInt32 middle, UInt32* strip, UInt32* faces, UInt8* tags,
                     int parity) const;
    UInt32 BuildBestStrip(UInt32 face);
    void JoinStrips(std::vector<UInt32>& out) const;

    std::vector<Face> m_Faces;
    std::vector<UInt8> m_Tags;
    std::vector<UInt32> m_StripLengths;
    std::vector<UInt32> m_StripIndices;
    std::vector<UInt32> m_Work[3];
    std::vector<UInt32> m_WorkFaces[3];
    std::vector<UInt8> m_WorkTags;
    UInt32 m_StripCount = 0;
};
