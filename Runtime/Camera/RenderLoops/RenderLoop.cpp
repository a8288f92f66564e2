/*
 * Drives one camera's vertex-lit render. It collects every material slot of the visible renderers
 * into opaque and transparent lists with a sort distance. It then draws the opaque list, the sky
 * and the after-opaque image effects, and finally the transparent list, through the loop's
 * VertexLitLoop. Replacement-shader rendering has its own path: it sorts slots by subshader and
 * depth and draws each pass directly. Light activation brackets the whole loop, and texture-state
 * reuse is kept in a global as well as on the device.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <algorithm>
#include <vector>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/intshader.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoopPrivate.h"
#include "Runtime/Camera/RenderLoops/VertexLitLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderingQuality.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Holds the last reuse setting, so IsTextureStateReuseEnabled can answer even when no device
// existed to be told.
bool g_TextureStateReuse = false;

void SetDeviceTextureReuse(bool reuse)
{
    g_TextureStateReuse = reuse;
    if (GfxDevice* device = GfxDeviceInstance())
        device->SetTextureStageReuse(reuse);
}

Vezud::Material* ResolveMaterial(const BaseRenderer& renderer, int index)
{
    // The slot's material is resolved by instance ID. A missing one falls back to the default
    // material, so callers do not check for null.
    Vezud::Material* material = PPtr<Vezud::Material>(renderer.GetMaterial(index).GetInstanceID()).Get();
    return material != nullptr ? material : Vezud::Material::GetDefault();
}

void QueueObjects(RenderLoop& loop, const VisibleRendererList& visible)
{
    const Matrix4x4f& view = loop.viewMatrix;
    for (const VisibleRendererEntry& entry : visible)
    {
        const Vector3f& c = entry.transform.worldAABB.m_Center;
        float distance;
        // Orthographic cameras use the view-space z of the bounds' center, taken from row 2 of the
        // view matrix. Perspective ones use the negated squared distance to the camera, so a
        // farther object gets a smaller value.
        if (loop.orthographic)
            distance = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        else
            distance = -SqrMagnitude(c - loop.cameraPosition);
        const BaseRenderer& renderer = *entry.renderer;
        // The sorting fudge is subtracted; for example, a distance of -25 with a fudge of 5
        // becomes -30.
        distance -= renderer.GetSortingFudge();
        const int count = renderer.GetMaterialCount();
        for (int i = 0; i < count; ++i)
        {
            RenderObjectData object;
            object.material = ResolveMaterial(renderer, i);
            object.shader = object.material->GetShader();
            object.queue = SInt16(object.material->GetRenderQueue());
            object.subsetIndex = UInt16(renderer.GetSubsetIndex(i));
            object.materialIndex = i;
            object.staticBatchMeshID = renderer.GetStaticBatchMeshID();
            object.distance = distance;
            // Each object keeps the visible entry by address, so the visible list must stay alive
            // while the queues are drawn. A queue at most kOpaqueQueueLimit goes to the opaque
            // list, and any higher queue goes to the transparent list.
            object.visible = &entry;
            (object.queue <= kOpaqueQueueLimit ? loop.opaque : loop.transparent).push_back(object);
        }
    }
}

void DrawQueue(RenderLoop& loop, RenderObjectList& objects, bool opaque, int firstQueue, int endQueue)
{
    // The bounds form a half-open range as called here: 0 up to kOpaqueQueueLimit + 1 for opaque,
    // then kOpaqueQueueLimit + 1 up to 5000 for transparent.
    loop.firstQueue = firstQueue;
    loop.endQueue = endQueue;
    loop.vertexLit->Prepare(objects, opaque, GetActiveColorSpace() == kLinearColorSpace);
    loop.vertexLit->Draw();
}
} // namespace

RenderLoop::RenderLoop(Camera& owner)
    : camera(&owner)
    , vertexLit(nullptr)
{
    // The loop owns its VertexLitLoop, which is built with a reference back to the loop and
    // deleted in the destructor under the same memory label.
    vertexLit = VEZUD_NEW(VertexLitLoop, kMemRenderer)(*this);
}

RenderLoop::~RenderLoop()
{
    VezudDelete(vertexLit, kMemRenderer);
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return VEZUD_NEW(RenderLoop, kMemRenderer)(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    // A null loop is ignored.
    if (loop != nullptr)
        VezudDelete(loop, kMemRenderer);
}

ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return loop.imageFilters;
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, const VisibleRendererList& visible)
{
    Camera& camera = *loop.camera;
    RenderSettings* settings = GetRenderSettingsPtr();
    LightManager* lights = settings != nullptr ? &settings->GetLightManager() : nullptr;
    // Lights are gathered first and cleared only after the transparent queue, so they stay active
    // for both queues and the image effects.
    if (lights != nullptr)
        lights->FindActiveLights();

    // The view matrix, camera position and projection kind must be set before QueueObjects, which
    // reads them for the sort distances.
    loop.viewMatrix = camera.GetWorldToCameraMatrix();
    loop.cameraPosition = camera.GetWorldPosition();
    loop.orthographic = camera.GetOrthographic();
    const RenderingQuality quality = GetRenderingQuality();
    ShadowQuality shadowQuality;
    shadowQuality.shadowDistance = quality.shadowDistance;
    shadowQuality.shadowProjection = quality.shadowProjection;
    // The shadow cull input comes from the camera position and the quality level's shadow distance
    // and projection.
    FillShadowCullInput(camera, loop.cameraPosition, shadowQuality, loop.lightCullInput);
    // Both lists are emptied on each call, so objects from an earlier render never carry over.
    loop.opaque.clear();
    loop.transparent.clear();
    QueueObjects(loop, visible);

    // Paths 1 and 2 only log, and any other value, not just 0, draws the opaque queue.
    if (renderingPath == 2)
        ErrorString("Pre-pass rendering loop should never happen on this platform!");
    else if (renderingPath == 1)
        ErrorString("Forward rendering loop should never happen on this platform!");
    else
        DrawQueue(loop, loop.opaque, true, 0, kOpaqueQueueLimit + 1);

    camera.DrawSkyIfNeeded();
    // The after-opaque effects run between the sky and the transparent queue, on the camera's
    // resolved target.
    RenderLoopImageEffects(loop, camera.GetResolvedTargetTexture(), true);

    // Only path 0 draws the transparent queue, so any path other than 0, 1 or 2 draws opaque
    // objects but logs instead of drawing transparent ones.
    if (renderingPath == 0)
        DrawQueue(loop, loop.transparent, false, kOpaqueQueueLimit + 1, 5000);
    else
        ErrorString("Forward rendering loop should never happen on this platform!");

    if (lights != nullptr)
        lights->ClearActiveLights();
}

void RenderLoopImageEffects(RenderLoop& loop, RenderTexture* target, bool opaqueOnly)
{
    Camera& camera = *loop.camera;
    ImageFilters& filters = loop.imageFilters;
    const bool effect = camera.UsesEffectTarget();
    // The filters redirect drawing to their own texture only when there are filters and the camera
    // draws straight to the screen.
    const bool keep = filters.HasAnyFilter() && camera.DrawsStraightToScreen(effect);
    if (keep)
    {
        RenderTexture* texture = opaqueOnly ? filters.GetFirstTexture() : filters.GetTargetAfterOpaque(effect, true);
        if (texture != nullptr)
        {
            RenderTexture::SetActive(texture, -1);
            SetDeviceViewportFromRect(camera.GetScreenViewportRect());
            texture->SetTexelSizeYSign(true);
        }
    }
    filters.DoRender(target, effect, opaqueOnly, keep, camera.GetHDR());
    // When the opaque stage did not redirect, the camera's current target becomes the filters'
    // after-opaque target.
    if (opaqueOnly && !keep)
        camera.SetCurrentTarget(filters.GetTargetAfterOpaque(effect, false));
}

void RenderLoopCleanup(RenderLoop&)
{
    ShaderLab::ReleaseGrabTextures();
}

namespace
{
// One slot drawn with a replacement shader.
struct ReplacementObject
{
    float viewDepth;
    int subShaderIndex;
    Vezud::Material* material;
    const VisibleRendererEntry* visible;
    int materialIndex;
};
} // namespace

void RenderReplacementObjects(const VisibleRendererList& visible, Shader* shader, const std::string& tag)
{
    if (shader == nullptr)
        return;
    ShaderLab::IntShader* replacement = shader->GetShaderLabShader();
    if (replacement == nullptr)
        return;
    // An empty tag gives -1, which skips the tag match and draws every slot with subshader 0.
    const int tagID = tag.empty() ? -1 : ShaderLab::GetShaderTagID(tag);
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // Without a current camera the identity view is used, so the depths are world-space z.
    const Matrix4x4f view = camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;

    std::vector<ReplacementObject, STLAllocator<ReplacementObject, kMemRendererTemp>> objects;
    // The reserve is only a starting size of a quarter of the entries, and the vector grows past
    // it.
    objects.reserve(visible.size() / 4);
    for (const VisibleRendererEntry& entry : visible)
    {
        const float depth = view.MultiplyPoint3(entry.transform.worldAABB.m_Center).z;
        const BaseRenderer& renderer = *entry.renderer;
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        {
            Vezud::Material* material = ResolveMaterial(renderer, i);
            int subShader = 0;
            if (tagID >= 0)
            {
                ShaderLab::IntShader* own = material->GetShader()->GetShaderLabShader();
                // A slot is skipped when its material's shader lacks the tag, or when no
                // replacement subshader carries that tag value.
                const int value = own != nullptr ? own->GetTag(tagID, false) : -1;
                if (value < 0)
                    continue;
                subShader = shader->GetSubShaderWithTagValue(tagID, value);
                if (subShader < 0)
                    continue;
            }
            objects.push_back(ReplacementObject{depth, subShader, material, &entry, i});
        }
    }
    // Sorting by subshader first keeps the slots drawn with one subshader together, and within a
    // subshader slots go in descending view-space z.
    std::sort(objects.begin(), objects.end(),
              [](const ReplacementObject& a, const ReplacementObject& b)
              {
                  if (a.subShaderIndex != b.subShaderIndex)
                      return a.subShaderIndex < b.subShaderIndex;
                  return a.viewDepth > b.viewDepth;
              });

    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(view);
    for (const ReplacementObject& object : objects)
    {
        // A subshader index not below the replacement's subshader count is skipped.
        if (object.subShaderIndex >= replacement->GetSubShaderCount())
            continue;
        const int passCount = replacement->GetSubShader(object.subShaderIndex).GetValidPassCount();
        BaseRenderer& renderer = *object.visible->renderer;
        for (int pass = 0; pass < passCount; ++pass)
        {
            // A null channel set from SetPassWithShader skips only that pass, not the slot.
            const ChannelAssigns* channels = object.material->SetPassWithShader(pass, shader, object.subShaderIndex);
            if (channels == nullptr)
                continue;
            // The world matrix is set again before each pass, right before its Render call.
            device.SetWorldMatrixAndType(object.visible->transform.worldMatrix,
                                         object.visible->transform.transformType);
            renderer.Render(renderer.GetSubsetIndex(object.materialIndex), *channels);
        }
    }
}

bool ShouldRenderPass(int options, int requiredOptions, int lightMode, bool lightmapped, bool rgbm)
{
    // Every required option bit must be set in options, and light modes outside 0 to 3 never pass.
    // For example, required 3 with options 1 fails, because 3 & 1 is 1.
    if ((requiredOptions & options) != requiredOptions || lightMode > 3 || lightMode < 0)
        return false;
    switch (lightMode)
    {
    case 0:
        return true;
    case 1:
        return !lightmapped;
    case 2:
        return lightmapped && !rgbm;
    default:
        return lightmapped && rgbm;
    }
}

bool PassMeetsQualityOptions(int passIndex, Vezud::Material& material)
{
    ShaderLab::IntShader* shader = material.GetShader()->GetShaderLabShader();
    // No shader, no subshaders, or a pass index outside the first subshader's valid passes gives
    // false.
    if (shader == nullptr || shader->GetSubShaderCount() == 0)
        return false;
    const ShaderLab::SubShader& first = shader->GetSubShader(0);
    if (passIndex < 0 || passIndex >= first.GetValidPassCount())
        return false;
    // Soft vegetation is the only option checked: a pass that uses it passes only when the quality
    // level enables it, and any other pass always passes.
    const int options = GetRenderingQuality().softVegetation ? 1 : 0;
    const int required = first.GetPass(passIndex)->UsesSoftVegetation() ? 1 : 0;
    return (required & options) == required;
}

void EnableTextureStateReuse()
{
    SetDeviceTextureReuse(true);
}

void DisableTextureStateReuse()
{
    SetDeviceTextureReuse(false);
}

bool IsTextureStateReuseEnabled()
{
    return g_TextureStateReuse;
}
