#pragma once

#include <deque>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/StripGeometry.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"

// Five colour keys along a trail, from its head (0) to its tail (4).
struct TrailGradient
{
    ColorRGBA colors[kGradientKeyCount];

    // Serialized as "Gradient".
    static const char* GetTypeString() { return "Gradient"; }
    static constexpr bool IsAnimationChannel() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kGradientKeyCount] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]",
                                                              "m_Color[4]"};
        for (int i = 0; i < kGradientKeyCount; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};

// A ribbon left behind a moving game object: the object's world positions, recorded when it moved far enough
// and dropped after a lifetime, drawn as one camera-facing strip from the object (start width, key 0) to the
// oldest point (end width, key 4). With autodestruct it destroys its object once the trail has shrunk away.
class TrailRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(TrailRenderer, Renderer, 96, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    TrailRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    void ResetToDefaults() override;
    void UpdateTransformInfo() override;
    void RefreshSceneRegistration() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    static void InitializeClass();

    void SetTime(float time) { m_Time = time; }
    void SetWidths(float start, float end)
    {
        m_StripParams.startWidth = start;
        m_StripParams.endWidth = end;
    }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    void SetColor(int index, const ColorRGBA& color) { m_Colors.colors[index] = color; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct ? std::max(m_Autodestruct, 1) : 0; }
    int GetAutodestructState() const { return m_Autodestruct; }
    size_t GetPointCount() const { return m_Positions.size(); }
    // Newest first.
    const Vector3f& GetPoint(size_t index) const { return m_Positions[index]; }
    const AABB& GetTrailBounds() const { return m_TrailBounds; }

    // Writes the strip of the drawn points (the newest replaced by the object's position) as the matrix sees
    // them, and rebuilds the trail bounds from them; false with fewer than two points.
    bool BuildTrailStrip(const Matrix4x4f& worldToCamera, StripVertex* out);

private:
    static void OnTransformChanged(Object* receiver, int messageID, MessagePayload& payload);
    Vector3f CurrentPosition();

    bool m_Moved = true;
    StripParams m_StripParams;
    std::deque<Vector3f, STLAllocator<Vector3f, kMemRenderer>> m_Positions;
    std::deque<float, STLAllocator<float, kMemRenderer>> m_TimeStamps;
    float m_Time = 5.0f;
    float m_MinVertexDistance = 0.1f;
    TrailGradient m_Colors;
    AABB m_TrailBounds = AABB::zero;
    int m_Autodestruct = 0; // 0 off, 1 armed, 2 armed and the trail has had more than two points
};
