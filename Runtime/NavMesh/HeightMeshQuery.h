#pragma once

#include "Platform/Navigation/Navigation.h"
#include "Runtime/NavMesh/HeightmapData.h"

// Agent heights from the mesh's height data and from height maps: the candidates below a point raised by the
// vertical offset, the nearer of the two winning (the height map on a tie).
class HeightMeshQuery : public Navigation::HeightQuery
{
public:
    // Neither is owned; either may be null.
    void Init(const dtNavMeshQuery* query, const HeightmapDataVector* heightmaps, float verticalOffset);

    // The height and DT_SUCCESS, or the position's own height and DT_FAILURE when neither source has one.
    dtStatus GetHeight(dtPolyRef ref, const float* position, float* height) const override;

    float GetVerticalOffset() const { return m_VerticalOffset; }

private:
    bool GetMeshHeight(dtPolyRef ref, const float* raised, float* height) const;
    bool GetHeightmapHeight(const float* raised, float* height) const;

    const dtNavMeshQuery* m_Query = nullptr;
    const HeightmapDataVector* m_Heightmaps = nullptr;
    float m_VerticalOffset = 0.0f;
};
