/*
 * Chooses the lights that light each renderer, in two steps per camera. FindActiveLights walks the
 * manager's linked list of lights and keeps those that can light in real time, each with a world
 * box. FindRendererLights then tests those lights against one renderer's layer and bounds, scores
 * the ones that pass, ranks them in a scratch block and appends the best few as a LightList to a
 * list block, returning its offset. FindActiveLights must run first for each camera, because
 * FindRendererLights reads only m_ActiveLights. SetupVertexLights hands such a list to the
 * graphics device.
 */
#include "Runtime/Camera/LightManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/MemoryBlock.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Intersection.h"

namespace
{
// One ranking entry, a candidate light and its score. Entries are laid out back to back in the
// scratch block so the run can be sorted in place.
struct SelectedLight
{
    Light* light;
    float importance;
};

// The device's light count, capped at 8 so a renderer's chosen lights always fit the eight-slot
// array in FindRendererLights.
int MaxVertexLights()
{
    return std::min(GetGraphicsCaps().maxLights, 8);
}

bool SpotConeReaches(const Light& light, const Matrix4x4f& world, const AABB& localBounds)
{
    const float range = light.GetRange();
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(range * 0.00001f, 0.0001f), range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f m = projection;
    m *= flip;
    m *= light.GetWorldToLocalMatrix();
    m *= world;
    Plane planes[6];
    PlanesFromViewProjection(m, planes);
    return IntersectBoundsPlanes(localBounds, planes, 6);
}
} // namespace

// Lays out a LightList as a size_t count followed by the pointers, with room for at least one
// pointer because LightList declares lights[1]. On a 64-bit build a count of 3 takes 8 + 24 bytes
// and a count of 0 takes 16. The offset is returned, and the caller reads the list back with At.
size_t WriteLightList(MemoryBlock& block, Light* const* lights, size_t count)
{
    const size_t offset = block.Allocate(sizeof(size_t) + sizeof(Light*) * std::max<size_t>(count, 1));
    LightList* list = static_cast<LightList*>(block.At(offset));
    list->count = count;
    for (size_t i = 0; i < count; ++i)
        list->lights[i] = lights[i];
    return offset;
}

// Device slot i gets lights[i], and lights beyond the device's count are dropped. DisableLights
// gets the number of slots set, so a list of 2 leaves the remaining slots disabled.
void SetupVertexLights(size_t count, Light* const* lights)
{
    const int limit = GetGraphicsCaps().maxLights;
    int set = 0;
    for (; set < int(count) && set < limit; ++set)
        lights[set]->SetupVertexLight(set);
    if (GfxDevice* device = GfxDeviceInstance())
        device->DisableLights(set);
}

LightManager::~LightManager()
{
    // Clear unlinks every light still listed, so each one ends outside any list.
    m_ActiveLights.clear();
    m_Lights.Clear();
}

void LightManager::AddLight(Light& light)
{
    m_Lights.PushBack(light.GetListNode());
}

void LightManager::RemoveLight(Light& light)
{
    light.GetListNode().RemoveFromList();
}

void LightManager::FindActiveLights()
{
    // Rebuilt from scratch on each call, so a light disabled or removed since the last camera
    // drops out.
    m_ActiveLights.clear();
    const float infinity = std::numeric_limits<float>::infinity();
    for (ListHead<Light>::iterator it = m_Lights.begin(); it != m_Lights.end(); ++it)
    {
        Light& light = *it->GetData();
        // A baked-only light is fully in the lightmaps and a mask of 0 matches no layer, so
        // neither can light anything in real time.
        if (light.GetLightmappingForRender() == kLightmappingBakedOnly || light.GetCullingMask() == 0)
            continue;
        ActiveLight active;
        active.light = &light;
        const float range = light.GetRange();
        switch (light.GetType())
        {
        case kLightDirectional:
            // A directional light reaches everywhere: the infinite extent makes its box overlap
            // any renderer's box.
            active.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
            break;
        case kLightPoint:
            // A cube of half-size range around the light, which holds its whole sphere of reach.
            active.bounds = AABB(light.GetWorldPosition(), Vector3f(range, range, range));
            break;
        case kLightSpot:
        {
            SpotLightShape shape;
            shape.range = range;
            shape.cotanHalfSpotAngle = light.GetCotanHalfSpotAngle();
            Matrix4x4f lightToWorld;
            // The pyramid points are built in world space, which needs light-to-world.
            // World-to-local is affine, so the affine inverse is enough.
            InvertMatrix4x4Affine(light.GetWorldToLocalMatrix(), lightToWorld);
            Vector3f points[5];
            SpotLightPyramidPoints(shape, lightToWorld, points);
            // Seeded with the first point and widened over all five, this gives the tightest world
            // box around the cone's pyramid.
            MinMaxBounds box(points[0], points[0]);
            for (const Vector3f& p : points)
            {
                box.m_Min =
                    Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
                box.m_Max =
                    Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
            }
            active.bounds = box.ToAABB();
            break;
        }
        default:
            active.bounds = AABB(light.GetWorldPosition(), Vector3f(0.0f, 0.0f, 0.0f));
            break;
        }
        m_ActiveLights.push_back(active);
    }
}

size_t LightManager::FindRendererLights(const VisibleRendererEntry& node, bool lightmapped, MemoryBlock& lists,
                                        MemoryBlock& scratch) const
{
    const TransformInfo& info = node.transform;
    const Vector3f center = info.worldAABB.m_Center;
    const int layer = node.renderer->GetLayer();
    // A layer outside 0..31 has no bit, so a mask of 0 makes every light fail the culling-mask
    // test below.
    const UInt32 layerMask = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    // Ranking entries go on top of whatever the caller already holds in scratch. Shrink restores
    // this size before returning.
    const size_t scratchStart = scratch.GetSize();
    size_t selected = 0;

    for (const ActiveLight& active : m_ActiveLights)
    {
        const Light& light = *active.light;
        // A lightmapped renderer already has automatic lights in its lightmap, so only real-time
        // lights are kept for it.
        if (lightmapped && light.GetLightmappingForRender() == kLightmappingAuto)
            continue;
        if ((light.GetCullingMask() & layerMask) == 0 || !light.IsValidToRender())
            continue;
        const int type = light.GetType();
        if (type == kLightSpot)
        {
            if (!IntersectAABBAABB(info.worldAABB, active.bounds) ||
                !SpotConeReaches(light, info.worldMatrix, info.localAABB))
                continue;
        }
        else if (type == kLightPoint)
        {
            if (!IntersectAABBAABB(info.worldAABB, active.bounds))
                continue;
            // Moves the light into renderer-local space, with one scale s for all axes. Each
            // matrix column has length s, so its dot with d is s times the local coordinate, and
            // multiplying by invScale² leaves the local value. The range shrinks by the same
            // factor. With s = 2, a light 6 units out along the renderer's x is 3 local units
            // away, and range 10 becomes 5.
            const Matrix4x4f& m = info.worldMatrix;
            const Vector3f d = light.GetWorldPosition() - m.GetPosition();
            const float s2 = info.invScale * info.invScale;
            const Vector3f q(Dot(d, Vector3f(m[0], m[1], m[2])) * s2, Dot(d, Vector3f(m[4], m[5], m[6])) * s2,
                             Dot(d, Vector3f(m[8], m[9], m[10])) * s2);
            const float radius = light.GetRange() * info.invScale;
            // The test is strict, so a box exactly at the range's edge is not lit.
            if (!(SqrDistancePointAABB(q, info.localAABB) < radius * radius))
                continue;
        }
        const ColorRGBAf& color = light.GetColor();
        // A weighted brightness of the color, scaled by the light's intensity.
        float importance = (0.3f * color.r + 0.59f * color.g + 0.11f * color.b) * light.GetIntensity();
        if (type == kLightDirectional)
        {
            // A shadowed directional light weighs sixteen times more. Every other type is scaled
            // by its approximate falloff at the center of the renderer's world box.
            if (light.GetShadowType() != 0)
                importance *= 16.0f;
        }
        else
            importance *= light.AttenuateApprox(SqrMagnitude(center - light.GetWorldPosition()));
        // Adding or subtracting 1000 lets the render mode outweigh brightness. In the tests, a
        // forced-important light of intensity 0.05 ranks first, and a forced-not-important light
        // right beside the renderer never makes the list.
        if (light.GetRenderMode() == kLightRenderImportant)
            importance += 1000.0f;
        else if (light.GetRenderMode() == kLightRenderNotImportant)
            importance -= 1000.0f;
        const size_t offset = scratch.Allocate(sizeof(SelectedLight));
        *static_cast<SelectedLight*>(scratch.At(offset)) = SelectedLight{active.light, importance};
        ++selected;
    }

    SelectedLight* ranked = selected != 0 ? static_cast<SelectedLight*>(scratch.At(scratchStart)) : nullptr;
    // Highest score first. The stable sort keeps equal scores in the manager's list order, which
    // is the order the lights were added.
    std::stable_sort(ranked, ranked + selected,
                     [](const SelectedLight& a, const SelectedLight& b) { return a.importance > b.importance; });
    const size_t count = std::min<size_t>(selected, size_t(MaxVertexLights()));
    Light* chosen[8];
    for (size_t i = 0; i < count; ++i)
        chosen[i] = ranked[i].light;
    // The chosen pointers are already copied out, so the scratch run can be released before the
    // list is written.
    scratch.Shrink(scratchStart);
    return WriteLightList(lists, chosen, count);
}
