/*
 * Builds and draws the vertex-lit pass list for one object list of a render loop. Prepare gives
 * each object an ObjectEntry, which holds its chosen subshader and the offset of its light list in
 * m_LightLists. It also adds one SortEntry for each pass that ShouldRenderPass accepts, then sorts
 * those entries in the opaque or transparent order. Draw must follow Prepare on the same object
 * list. It walks the sorted entries, sets up shader state only when the DrawState changes, hands
 * draws to m_Batcher, and draws the RenderManager's renderables between queues through one shared
 * iterator.
 */
#include "Runtime/Camera/RenderLoops/VertexLitLoop.h"

#include <algorithm>
#include <cstring>

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/intshader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/LightmapSetup.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Camera/RenderingQuality.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// What decides whether a draw can share the previous draw's set-up.
struct DrawState
{
    int rendererType = -1;
    int transformType = -1;
    const Vezud::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShaderIndex = -1;
    int passIndex = -1;
    const LightList* lights = nullptr;
    int lightmapIndex = -1;
    // Static-batched draws store (1, 1, 0, 0) here, so they compare equal to each other whatever
    // their renderer's own tiling is.
    Vector4f lightmapST{0.0f, 0.0f, 0.0f, 0.0f};
};

// The same pointer, including two nulls, counts as equal; otherwise both lists need the same count
// and the same elements in the same order, so a reordered list stops merging.
bool SameLights(const LightList* a, const LightList* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->count != b->count)
        return false;
    return std::equal(a->lights, a->lights + a->count, b->lights);
}

bool SameState(const DrawState& a, const DrawState& b)
{
    return a.rendererType == b.rendererType && a.transformType == b.transformType && a.material == b.material &&
           a.shader == b.shader && a.subShaderIndex == b.subShaderIndex && a.passIndex == b.passIndex &&
           SameLights(a.lights, b.lights) && a.lightmapIndex == b.lightmapIndex && a.lightmapST == b.lightmapST;
}

// A null material is sorted as ID 0.
int MaterialID(const RenderObjectData& o)
{
    return o.material != nullptr ? o.material->GetInstanceID() : 0;
}

// Opaque: queue, first passes first, static batch, material slot (unbatched), material, pass, nearer first,
// object order.
struct OpaqueOrder
{
    const RenderObjectList& objects;
    // The pass word keeps the pass index in its low 8 bits, with kFirstPassBit and kMultiPassBit
    // above it. Within one queue, every object's first pass sorts before any later pass. Entries
    // then group by batch mesh, material slot, material and pass, so equal states sit next to each
    // other for merging. A larger distance value sorts earlier, and the object index makes the
    // order total.
    bool operator()(const VertexLitLoop::SortEntry& ea, const VertexLitLoop::SortEntry& eb) const
    {
        const RenderObjectData& a = objects[size_t(ea.objectIndex)];
        const RenderObjectData& b = objects[size_t(eb.objectIndex)];
        if (a.queue != b.queue)
            return a.queue < b.queue;
        const bool firstA = (ea.passWord & VertexLitLoop::kFirstPassBit) != 0;
        const bool firstB = (eb.passWord & VertexLitLoop::kFirstPassBit) != 0;
        if (firstA != firstB)
            return firstA;
        if (a.staticBatchMeshID != b.staticBatchMeshID)
            return a.staticBatchMeshID < b.staticBatchMeshID;
        // Only unbatched pairs get here: if the batch IDs differed, the test above has already
        // returned, so both are 0.
        if (a.staticBatchMeshID == 0 && a.materialIndex != b.materialIndex)
            return a.materialIndex < b.materialIndex;
        if (MaterialID(a) != MaterialID(b))
            return MaterialID(a) < MaterialID(b);
        const int passA = ea.passWord & VertexLitLoop::kPassIndexMask;
        const int passB = eb.passWord & VertexLitLoop::kPassIndexMask;
        if (passA != passB)
            return passA < passB;
        if (a.distance != b.distance)
            return a.distance > b.distance;
        return ea.objectIndex < eb.objectIndex;
    }
};

// Transparent: queue, farther first, then the opaque keys.
struct TransparentOrder
{
    const RenderObjectList& objects;
    bool operator()(const VertexLitLoop::SortEntry& ea, const VertexLitLoop::SortEntry& eb) const
    {
        const RenderObjectData& a = objects[size_t(ea.objectIndex)];
        const RenderObjectData& b = objects[size_t(eb.objectIndex)];
        if (a.queue != b.queue)
            return a.queue < b.queue;
        // A smaller distance value sorts first. Distance is tested before the pass and material
        // keys, so depth order wins over state grouping.
        if (a.distance != b.distance)
            return a.distance < b.distance;
        const bool firstA = (ea.passWord & VertexLitLoop::kFirstPassBit) != 0;
        const bool firstB = (eb.passWord & VertexLitLoop::kFirstPassBit) != 0;
        if (firstA != firstB)
            return firstA;
        if (a.staticBatchMeshID != b.staticBatchMeshID)
            return a.staticBatchMeshID < b.staticBatchMeshID;
        if (a.staticBatchMeshID == 0 && a.materialIndex != b.materialIndex)
            return a.materialIndex < b.materialIndex;
        if (MaterialID(a) != MaterialID(b))
            return MaterialID(a) < MaterialID(b);
        const int passA = ea.passWord & VertexLitLoop::kPassIndexMask;
        const int passB = eb.passWord & VertexLitLoop::kPassIndexMask;
        if (passA != passB)
            return passA < passB;
        return ea.objectIndex < eb.objectIndex;
    }
};

bool IsLightmapped(const LightmapSettings* settings, int lightmapIndex)
{
    return GetLightmapRecord(settings, lightmapIndex).lightmap != 0;
}

typedef std::multimap<int, Renderable*>::const_iterator RenderableIterator;

// Draws the renderables from it on whose queue lies below limit (or at most limit when inclusive), passing
// over those below the range's first queue.
void DrawRenderables(RenderableIterator& it, RenderableIterator end, int firstQueue, int limit, bool inclusive)
{
    while (it != end && (inclusive ? it->first <= limit : it->first < limit))
    {
        // The iterator is passed by reference, so each call resumes where the last one stopped and
        // a renderable is visited at most once per Draw.
        if (it->first >= firstQueue)
            it->second->Render(it->first);
        ++it;
    }
}
} // namespace

VertexLitLoop::VertexLitLoop(RenderLoop& loop)
    : m_Loop(loop)
    , m_LightLists(8192)
    , m_Scratch(8192)
{
    m_ObjectEntries.reserve(256);
}

// Both memory blocks are reset, so light-list offsets from an earlier Prepare stop being valid;
// the object list must stay alive until Draw has run.
void VertexLitLoop::Prepare(RenderObjectList& objects, bool opaque, bool linearColorSpace)
{
    GfxDevice& device = GetGfxDevice();
    device.ForgetTextureStages();
    m_Objects = &objects;
    m_ObjectEntries.clear();
    m_SortEntries.clear();
    m_LightLists.Reset();
    m_Scratch.Reset();

    const int options = GetRenderingQuality().softVegetation ? 1 : 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool rgbm = caps.maxTexUnits > 2 && caps.hasRGBMLightmaps;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    RenderSettings* settings = GetRenderSettingsPtr();
    LightManager* lightManager = settings != nullptr ? &settings->GetLightManager() : nullptr;

    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RenderObjectData& object = objects[i];
        // Every object gets an entry, even one skipped below, so m_ObjectEntries is indexed like
        // objects. Skipped objects keep {-1, -1} and add no sort entry, so Draw never reads them.
        m_ObjectEntries.push_back(ObjectEntry{-1, -1});
        const BaseRenderer& renderer = *object.visible->renderer;
        const bool lightmapped = IsLightmapped(lightmaps, renderer.GetLightmapIndex());
        ShaderLab::IntShader* shaderLab = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
        if (shaderLab == nullptr)
            continue;
        const int subShader = shaderLab->GetChosenSubShader(lightmapped ? ShaderLab::IntShader::kPathVertexLitLightmaps
                                                                        : ShaderLab::IntShader::kPathVertexLit);
        if (subShader < 0)
            continue;
        ObjectEntry& entry = m_ObjectEntries.back();
        entry.subShaderIndex = subShader;
        // The offset points into m_LightLists, and Draw turns it back into a LightList through At.
        // With no light manager, a list with no lights is written, so each object that gets a
        // subshader has a light list.
        entry.lightListOffset =
            int(lightManager != nullptr
                    ? lightManager->FindRendererLights(*object.visible, lightmapped, m_LightLists, m_Scratch)
                    : WriteLightList(m_LightLists, nullptr, 0));

        const ShaderLab::SubShader& passes = shaderLab->GetSubShader(subShader);
        const int passCount = passes.GetValidPassCount();
        // This loop only counts accepted passes, stopping at two, to learn whether the object is
        // multi-pass; the next loop adds an entry for every accepted pass.
        int accepted = 0;
        for (int k = 0; k < passCount && accepted < 2; ++k)
        {
            const ShaderLab::Pass* pass = passes.GetPass(k);
            if (ShouldRenderPass(options, pass->UsesSoftVegetation() ? 1 : 0, pass->GetLightMode(), lightmapped, rgbm))
                ++accepted;
        }
        const int multi = accepted == 2 ? kMultiPassBit : 0;
        for (int k = 0, first = kFirstPassBit; k < passCount; ++k)
        {
            const ShaderLab::Pass* pass = passes.GetPass(k);
            if (!ShouldRenderPass(options, pass->UsesSoftVegetation() ? 1 : 0, pass->GetLightMode(), lightmapped, rgbm))
                continue;
            // Example: with passes 0 and 2 accepted, the words are 0x30000 (first and multi bits,
            // index 0) and 0x20002 (multi bit, index 2); a single accepted pass 1 gives 0x10001.
            m_SortEntries.push_back(SortEntry{int(i), multi | first | k});
            first = 0;
        }
    }

    if (opaque)
        std::sort(m_SortEntries.begin(), m_SortEntries.end(), OpaqueOrder{objects});
    else
        std::sort(m_SortEntries.begin(), m_SortEntries.end(), TransparentOrder{objects});

    m_SRGB = false;
    if (linearColorSpace)
    {
        const RenderTexture* target = m_Loop.camera->GetResolvedTargetTexture();
        // sRGB is set only in linear colour space, and only when the camera has no resolved target
        // or its target is sRGB.
        m_SRGB = target == nullptr || target->GetSRGB();
    }
}

void VertexLitLoop::Draw()
{
    GfxDevice& device = GetGfxDevice();
    RenderManager* manager = GetRenderManagerPtr();
    static const std::multimap<int, Renderable*> kNoRenderables;
    const std::multimap<int, Renderable*>& renderables =
        manager != nullptr ? manager->GetRenderables() : kNoRenderables;
    RenderableIterator renderable = renderables.begin();
    const int firstQueue = m_Loop.firstQueue;
    int currentQueue = firstQueue;
    device.SetViewMatrix(m_Loop.viewMatrix);
    DrawState previous;
    EnableTextureStateReuse();
    int merged = 0;
    const ChannelAssigns* channels = nullptr;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    RenderSettings* settings = GetRenderSettingsPtr();
    RenderObjectList& objects = *m_Objects;

    for (const SortEntry& sortEntry : m_SortEntries)
    {
        const RenderObjectData& o = objects[size_t(sortEntry.objectIndex)];
        const ObjectEntry& e = m_ObjectEntries[size_t(sortEntry.objectIndex)];
        const VisibleRendererEntry& v = *o.visible;
        BaseRenderer& r = *v.renderer;

        // When the queue rises, the batch is flushed and texture reuse is off while renderables
        // draw. Example: with firstQueue 2000 and objects in queues 2000 then 2450, the first 2450
        // object first triggers the drawing of renderables keyed 2000 through 2450.
        if (currentQueue < o.queue)
        {
            m_Batcher.Flush();
            DisableTextureStateReuse();
            DrawRenderables(renderable, renderables.end(), firstQueue, o.queue, true);
            EnableTextureStateReuse();
            currentQueue = o.queue;
            merged = 0;
        }

        DrawState state;
        state.rendererType = r.GetRendererType();
        state.transformType = v.transform.transformType;
        state.material = o.material;
        state.shader = o.shader;
        state.subShaderIndex = e.subShaderIndex;
        state.passIndex = sortEntry.passWord & kPassIndexMask;
        state.lights = static_cast<const LightList*>(m_LightLists.At(size_t(e.lightListOffset)));
        state.lightmapIndex = r.GetLightmapIndex();
        state.lightmapST =
            r.GetStaticBatchMeshID() != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : r.GetLightmapTilingOffset();

        // Texture stages are forgotten when the lightmap changes, so the device does not assume
        // the old binding.
        if (state.lightmapIndex != previous.lightmapIndex)
            device.ForgetTextureStages();

        // Passes of a multi-pass object merge only when the renderer is static batched. A merged
        // value of 0 means this draw applies the set-up itself.
        const bool mayMerge = r.GetStaticBatchMeshID() != 0 || (sortEntry.passWord & kMultiPassBit) == 0;
        if (mayMerge && SameState(state, previous))
            ++merged;
        else
        {
            m_Batcher.Flush();
            previous = state;
            merged = 0;
        }

        device.SetWorldMatrix(Matrix4x4f::identity);
        if (settings != nullptr)
            settings->SetupAmbient();

        ShaderLab::IntShader* shaderLab = o.shader->GetShaderLabShader();
        const std::vector<int>& usedIDs = shaderLab->GetSubShader(e.subShaderIndex).GetUsedPropertyIDs();
        // Custom properties end the batch and clear previous.material, so the next draw cannot
        // compare equal and merge with this one.
        if (r.ApplyCustomProperties(o.material->GetProperties(), usedIDs.data(), int(usedIDs.size())))
        {
            m_Batcher.Flush();
            previous.material = nullptr;
            merged = 0;
        }

        // Lightmaps, vertex lights and the pass are set only for the first draw of a merged run;
        // later draws in the run reuse its channels.
        if (merged == 0)
        {
            SetupObjectLightmaps(lightmaps, state.lightmapIndex, state.lightmapST, true);
            SetupVertexLights(state.lights->count, state.lights->lights);
            channels = o.material->SetPassWithShader(state.passIndex, o.shader, e.subShaderIndex);
        }
        // If the pass fails to set, channels is null, so this draw and its merged followers are
        // skipped.
        if (channels == nullptr)
            continue;
        // Draws that have a Renderer component are batched with their world matrix; other draws
        // flush the batch and draw at once.
        if (Renderer* component = r.GetRendererComponent())
            m_Batcher.Add(component, o.subsetIndex, *channels, v.transform.worldMatrix, v.transform.transformType);
        else
        {
            m_Batcher.Flush();
            device.SetWorldMatrixAndType(v.transform.worldMatrix, v.transform.transformType);
            r.Render(o.subsetIndex, *channels);
        }
    }

    // After the last object, the renderables still below endQueue are drawn, with the loop's view
    // matrix set again.
    m_Batcher.Flush();
    DisableTextureStateReuse();
    device.SetViewMatrix(m_Loop.viewMatrix);
    DrawRenderables(renderable, renderables.end(), firstQueue, m_Loop.endQueue, false);
}
