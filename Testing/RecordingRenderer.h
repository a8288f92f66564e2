#pragma once

#include <string>
#include <vector>

#include "Runtime/Filters/Renderer.h"

// A renderer of fixed local bounds that records what is asked of it: draws, visibility calls.
class RecordingRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(RecordingRenderer, Renderer, 220, false)
public:
    RecordingRenderer(MemoryLabel label, ObjectCreationMode mode);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = m_LocalBounds; }
    void SetLocalBounds(const AABB& bounds);

    // Registers the class with the registry (before the engine starts).
    static void RegisterForTests();

    std::vector<int> draws;
    // Every draw of every recording renderer, in order: its game object's name.
    static std::vector<std::string> s_DrawLog;

private:
    AABB m_LocalBounds;
};

// A component that logs the renderer and camera messages of its game object ("visible Name", "invisible Name",
// "will render Name", "pre render Name", "post render Name") and can run an action when the renderer is about to
// render or the camera about to draw.
class RendererMessageProbe : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(RendererMessageProbe, Vezud::Component, 219, false)
public:
    RendererMessageProbe(MemoryLabel label, ObjectCreationMode mode);

    int GetSupportedMessages() override { return kSupportsOnWillRenderObject; }
    static void InitializeClass();
    static void RegisterForTests();

    static std::vector<std::string> s_Events;
    void (*onWillRender)(RendererMessageProbe& probe) = nullptr;
    void (*onPreRender)(RendererMessageProbe& probe) = nullptr;
};
