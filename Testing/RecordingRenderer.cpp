/*
 * Gives tests two registry classes that record rendering. RecordingRenderer reports a fixed local
 * box as its bounds, and each Render call appends the subset index to the renderer's own list and
 * the game object's name to a shared static log. RendererMessageProbe's InitializeClass installs
 * handlers for five renderer and camera messages. Each handler appends the message label and the
 * receiver's name to a shared static list, and two of them also call a per-instance action. Both
 * classes must call RegisterForTests before the engine starts. Nothing here clears the static
 * lists.
 */
#include "Testing/RecordingRenderer.h"

IMPLEMENT_OBJECT_CLASS(RecordingRenderer)
IMPLEMENT_OBJECT_CLASS(RendererMessageProbe)

std::vector<std::string> RendererMessageProbe::s_Events;
std::vector<std::string> RecordingRenderer::s_DrawLog;

RecordingRenderer::RecordingRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererMesh)
    , m_LocalBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f))
{
}

// The channel assignments are ignored; only which subset was asked for matters.
void RecordingRenderer::Render(int subsetIndex, const ChannelAssigns&)
{
    draws.push_back(subsetIndex);
    s_DrawLog.push_back(GetName());
}

// Marks the bounds dirty so the engine asks UpdateLocalAABB again, which copies the new box.
void RecordingRenderer::SetLocalBounds(const AABB& bounds)
{
    m_LocalBounds = bounds;
    MarkBoundsDirty();
}

void RecordingRenderer::RegisterForTests()
{
    // Passes no initialize callback: the renderer handles no messages.
    RegisterClassLifecycleCallbacks(GetClassIDStatic(), &RegisterClass, nullptr, nullptr);
}

RendererMessageProbe::RendererMessageProbe(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
{
}

namespace
{
void Record(Object* receiver, const char* what)
{
    // An entry reads, for example, "visible Cube".
    RendererMessageProbe::s_Events.push_back(std::string(what) + " " + receiver->GetName());
}
} // namespace

void RendererMessageProbe::InitializeClass()
{
    RegisterMessageHandler(
        GetClassIDStatic(), kBecameVisible, [](Object* receiver, int, MessagePayload&) { Record(receiver, "visible"); },
        kNoMessageParameter);
    RegisterMessageHandler(
        GetClassIDStatic(), kBecameInvisible,
        [](Object* receiver, int, MessagePayload&) { Record(receiver, "invisible"); }, kNoMessageParameter);
    RegisterMessageHandler(
        GetClassIDStatic(), kOnWillRenderObject,
        [](Object* receiver, int, MessagePayload&)
        {
            Record(receiver, "will render");
            // The handlers are registered under this class's ID, so the receiver is taken to be a
            // probe.
            RendererMessageProbe& probe = *static_cast<RendererMessageProbe*>(receiver);
            // Without an action the message is only logged.
            if (probe.onWillRender != nullptr)
                probe.onWillRender(probe);
        },
        kNoMessageParameter);
    RegisterMessageHandler(
        GetClassIDStatic(), kPreRender,
        [](Object* receiver, int, MessagePayload&)
        {
            Record(receiver, "pre render");
            RendererMessageProbe& probe = *static_cast<RendererMessageProbe*>(receiver);
            if (probe.onPreRender != nullptr)
                probe.onPreRender(probe);
        },
        kNoMessageParameter);
    RegisterMessageHandler(
        GetClassIDStatic(), kPostRender,
        [](Object* receiver, int, MessagePayload&) { Record(receiver, "post render"); }, kNoMessageParameter);
}

void RendererMessageProbe::RegisterForTests()
{
    RegisterClassLifecycleCallbacks(GetClassIDStatic(), &RegisterClass, &InitializeClass, nullptr);
}
