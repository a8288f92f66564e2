/*
 * Gathers the renderers a camera sees into a list owned by the caller, sends OnWillRenderObject to
 * those that asked for it, then refreshes each visible entry's transform. Every Culler registers
 * in a global set, so FlushAllCullers and ForgetRendererInAllCullers can reach each live instance.
 * A global nesting counter is raised while culling runs, and flushing while it is nonzero is
 * reported as an error. m_Visible keeps pointing at the last list passed to CullCamera after it
 * returns, and Flush and ForgetRenderer act on that list.
 */
#include "Runtime/Camera/Culler.h"

#include <algorithm>
#include <set>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int g_RenderingNestingCount = 0;

// A function-local static is built on first use, so it exists before any Culler constructor
// inserts into it.
std::set<Culler*>& LiveCullers()
{
    static std::set<Culler*> cullers;
    return cullers;
}

const char* const kFlushWhileRendering =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";
} // namespace

int GetRenderingNestingCount()
{
    return g_RenderingNestingCount;
}

// There is no floor check, so every raise must be matched by exactly one lower.
void AdjustRenderingNesting(bool enter)
{
    g_RenderingNestingCount += enter ? 1 : -1;
}

Culler::Culler()
    : m_Visible(nullptr)
    , m_Culling(false)
{
    LiveCullers().insert(this);
}

Culler::~Culler()
{
    LiveCullers().erase(this);
}

void Culler::CullCamera(CameraCullData& data, const IntermediateRendererList* extra, VisibleRendererList& visible)
{
    AdjustRenderingNesting(true);
    // m_Culling stays set while messages are sent, so a receiver that culls with the same culler
    // lands here; the nesting count is lowered before returning.
    if (m_Culling)
    {
        ErrorString("Recursive culling with the same camera is not possible");
        AdjustRenderingNesting(false);
        return;
    }
    m_Culling = true;
    m_Visible = &visible;
    m_WillRender.clear();
    Vezud::Scene* scene = GetCullingScene();
    // A zero culling mask skips scene culling, and visible is not cleared here, so it keeps
    // whatever the caller passed in.
    if (data.cullingMask != 0 && scene != nullptr)
        scene->CullForCamera(data, &Culler::AcceptRecord, this, extra);

    if (scene != nullptr)
        scene->LockModifications(true);
    // Receivers may destroy renderers further down the list; those entries are nulled meanwhile.
    for (size_t i = 0; i < m_WillRender.size(); ++i)
        if (Renderer* renderer = m_WillRender[i])
            renderer->SendMessage(kOnWillRenderObject);
    if (scene != nullptr)
        scene->LockModifications(false);

    // Transforms are read only after the messages, so a renderer moved by a receiver reports its
    // new transform.
    for (VisibleRendererEntry& entry : visible)
    {
        BaseRenderer* renderer = entry.renderer;
        if (renderer->IsTransformOrBoundsDirty())
        {
            renderer->UpdateTransformInfo();
            renderer->ClearDirtyFlags();
        }
        entry.transform = renderer->GetTransformInfo();
    }
    m_Culling = false;
    AdjustRenderingNesting(false);
}

// The scene calls this for each accepted record, and it always returns true. Excluded records
// still enter the visible list but get no OnWillRenderObject.
bool Culler::AcceptRecord(void* context, const SceneRecord& record, const AABB&)
{
    Culler& culler = *static_cast<Culler*>(context);
    if (record.wantsWillRenderObject && !record.excluded)
        if (Renderer* renderer = record.renderer->GetRendererComponent())
            culler.m_WillRender.push_back(renderer);
    VisibleRendererEntry entry;
    entry.renderer = record.renderer;
    entry.lodFade = GetLODGroupManager().GetLODFade(record.lodGroupIndex, record.lodMask);
    culler.m_Visible->push_back(entry);
    return true;
}

void Culler::Flush()
{
    // The error is only reported, and the list is cleared anyway.
    if (g_RenderingNestingCount != 0 && m_Visible != nullptr && !m_Visible->empty())
        ErrorString(kFlushWhileRendering);
    if (m_Visible != nullptr)
        m_Visible->clear();
}

// Visible entries are erased outright, but will-render entries are only nulled, so CullCamera's
// index loop stays valid if a receiver destroys a renderer mid-walk.
void Culler::ForgetRenderer(const BaseRenderer* renderer)
{
    if (m_Visible != nullptr)
        m_Visible->erase(std::remove_if(m_Visible->begin(), m_Visible->end(),
                                        [renderer](const VisibleRendererEntry& e) { return e.renderer == renderer; }),
                         m_Visible->end());
    for (Renderer*& entry : m_WillRender)
        if (entry != nullptr && static_cast<const BaseRenderer*>(entry) == renderer)
            entry = nullptr;
}

void FlushAllCullers()
{
    if (g_RenderingNestingCount != 0)
        ErrorString(kFlushWhileRendering);
    for (Culler* culler : LiveCullers())
        culler->Flush();
    // Visibility states are updated from the current results before they are cleared.
    if (Vezud::Scene* scene = GetCullingScene())
    {
        scene->UpdateVisibilityStates();
        scene->ClearVisibilityStates();
    }
}

void ForgetRendererInAllCullers(const BaseRenderer* renderer)
{
    for (Culler* culler : LiveCullers())
        culler->ForgetRenderer(renderer);
}
