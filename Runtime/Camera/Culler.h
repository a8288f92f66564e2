#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneRecord.h"
#include "Runtime/Camera/TransformInfo.h"

class Renderer;
struct CameraCullData;

// One renderer a camera's cull kept: its placement as the cull ended, and its level-of-detail fade.
struct VisibleRendererEntry
{
    TransformInfo transform;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
};
typedef std::vector<VisibleRendererEntry, STLAllocator<VisibleRendererEntry, kMemRenderer>> VisibleRendererList;

// A camera's cull: turns the culling scene's accepted records into the camera's visible list and gives
// "OnWillRenderObject" to the renderers whose scripts want it. Every live culler is in one process-wide set.
class Culler
{
public:
    Culler();
    ~Culler();
    Culler(const Culler&) = delete;
    Culler& operator=(const Culler&) = delete;

    void CullCamera(CameraCullData& data, const IntermediateRendererList* extra, VisibleRendererList& visible);
    // The culling scene's callback for each record that passed its tests.
    static bool AcceptRecord(void* culler, const SceneRecord& record, const AABB& bounds);
    // Empties the visible list (entries may name renderers about to be destroyed).
    void Flush();
    // Drops every entry of a renderer being destroyed.
    void ForgetRenderer(const BaseRenderer* renderer);
    bool IsCulling() const { return m_Culling; }

private:
    VisibleRendererList* m_Visible;
    std::vector<Renderer*, STLAllocator<Renderer*, kMemSTL>> m_WillRender;
    bool m_Culling;
};

// Before a level's objects are destroyed: every culler flushed, visibility rolled over and cleared.
void FlushAllCullers();
void ForgetRendererInAllCullers(const BaseRenderer* renderer);

// How deep culling and rendering are nested (script callbacks may start more).
int GetRenderingNestingCount();
void AdjustRenderingNesting(bool enter);
