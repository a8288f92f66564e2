#pragma once

#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/CustomPropertyBlock.h"
#include "Runtime/Camera/TransformInfo.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Types.h"

struct ChannelAssigns;
namespace ShaderLab
{
class PropertySheet;
}

// Renderer kinds; only mesh renderers batch.
enum RendererType
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererParticle = 4,
    kRendererTrail = 5,
};

// What the render loop and the culler see of anything that draws: its placement, materials and draw.
class BaseRenderer
{
public:
    explicit BaseRenderer(int rendererType);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one subset with the pass already set.
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisible = true; }
    virtual void RendererBecameInvisible() { m_IsVisible = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Object> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int index) const { return index; }
    virtual int GetStaticBatchMeshID() const { return 0; }
    // The culling scene moved or dropped this renderer's record.
    virtual void SetSceneHandle(int /*handle*/) {}
    // The component behind this renderer when it is one (intermediate renderers are not).
    virtual class Renderer* GetRendererComponent() { return nullptr; }

    // Brings the placement up to date when a dirty flag is set, then answers the world bounds.
    void GetWorldAABB(AABB& result);
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    TransformInfo& GetTransformInfoRef() { return m_TransformInfo; }
    bool IsTransformOrBoundsDirty() const { return m_TransformDirty || m_BoundsDirty; }
    void ClearDirtyFlags()
    {
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }

    int GetRendererType() const { return m_RendererType; }
    // -1 and 0..255 are stored (-1 as 255); anything else stores 255 with an error.
    void SetLightmapIndex(int index);
    int GetLightmapIndexInt() const { return m_LightmapIndex == 255 ? -1 : m_LightmapIndex; }
    UInt8 GetLightmapIndex() const { return m_LightmapIndex; }
    bool IsLightmapped() const { return m_LightmapIndex < 254; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }

    // The renderer's own property values, owned by it; null (the default) draws with the materials' values.
    void SetCustomProperties(std::unique_ptr<CustomPropertyBlock> block) { m_CustomProperties = std::move(block); }
    const CustomPropertyBlock* GetCustomProperties() const { return m_CustomProperties.get(); }
    // False without custom properties. Otherwise each one the subshader uses (its property name IDs) is set on the
    // material's properties, and the device forgets the texture stages it applied last, so the next pass binds
    // them again.
    bool ApplyCustomProperties(ShaderLab::PropertySheet& materialProperties, const int* subshaderNameIDs,
                               int count) const;

protected:
    Vector4f m_LightmapTilingOffset;
    UInt8 m_RendererType;
    UInt8 m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisible;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    TransformInfo m_TransformInfo;
    std::unique_ptr<CustomPropertyBlock> m_CustomProperties;
};
