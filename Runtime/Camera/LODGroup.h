#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class Renderer;

// One renderer of a level of detail.
struct LODRenderer
{
    PPtr<Renderer> renderer;

    DECLARE_SERIALIZE_TYPE(LODRenderer)
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TRANSFER(renderer); }
};

// A level of detail: used while the group's screen-relative height is above its own.
struct LOD
{
    float screenRelativeHeight = 0.0f;
    std::vector<LODRenderer, STLAllocator<LODRenderer, kMemRenderer>> renderers;

    DECLARE_SERIALIZE_TYPE(LOD)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(screenRelativeHeight);
        TRANSFER(renderers);
    }
};

// Groups renderers into up to eight levels of detail; the LOD group manager picks the drawn level per camera.
class LODGroup : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(LODGroup, Vezud::Component, 205, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<LOD, STLAllocator<LOD, kMemRenderer>> LODArray;

    LODGroup(MemoryLabel label, ObjectCreationMode mode);
    ~LODGroup() override;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void ResetToSurroundings() override;
    void Deactivate(int mode) override;

    static void InitializeClass();
    static void CleanupClass();

    // The group's index and the mask of the levels that list the renderer.
    void GetLODGroupIndexAndMask(const Renderer& renderer, int& index, UInt32& mask) const;
    void RemoveFromCachedRenderers(Renderer& renderer);
    void SetManagerIndex(int index);
    int GetManagerIndex() const { return m_ManagerIndex; }

    int GetLODCount() const { return int(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[size_t(index)]; }
    void SetLODs(const LODArray& lods) { m_LODs = lods; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    void SetSize(float size) { m_Size = size; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    void Register();
    void Unregister();

private:
    Vector3f GetWorldReferencePoint();
    float GetWorldSize();
    static void OnTransformChanged(Object* receiver, int messageID, MessagePayload& payload);

    Vector3f m_LocalReferencePoint;
    float m_Size;
    LODArray m_LODs;
    int m_ManagerIndex;
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    std::vector<Renderer*, STLAllocator<Renderer*, kMemRenderer>> m_CachedRenderers;
};
