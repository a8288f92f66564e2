/*
 * Groups renderers that arrive in a row with the same channel assignment and draws them when the
 * assignment changes or Flush is called. Renderers that cannot join a group are drawn right away
 * with their own world matrix. Flush must run after the last Add, or the pending group is never
 * drawn.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"

void BatchRenderer::Add(Renderer* renderer, int subsetIndex, const ChannelAssigns& channels, const Matrix4x4f& xform,
                        int xformType)
{
    if (renderer == nullptr)
        return;
    // On the first Add, or when the channel set differs, the pending group is drawn before the new
    // set becomes current, so one group never mixes channel sets.
    if (!m_HasChannels || channels != m_Channels)
    {
        Flush();
        m_Channels = channels;
        m_HasChannels = true;
    }
    GfxDevice& device = GetGfxDevice();
    // Emulated texture generation, a channel set without the vertex position component, or a
    // batchable value other than 1 sends the renderer straight to Render. The pending group stays
    // as it is.
    if (device.IsAnyTexGenEmulated() || !(channels.targetMask & (1u << kVertexCompVertex)) ||
        renderer->GetBatchable() != 1)
    {
        device.SetWorldMatrixAndType(xform, xformType);
        renderer->Render(subsetIndex, channels);
        return;
    }
    BatchInstanceData instance;
    instance.xform = xform;
    instance.renderer = renderer;
    instance.subsetIndex = subsetIndex;
    instance.xformType = xformType;
    m_Instances.push_back(instance);
}

void BatchRenderer::Flush()
{
    // A single pending instance goes through Render with its own matrix. Two or more go to the
    // first instance's RenderMultiple, which receives every instance with its matrix and subset.
    if (m_Instances.size() == 1)
    {
        const BatchInstanceData& one = m_Instances[0];
        GetGfxDevice().SetWorldMatrixAndType(one.xform, one.xformType);
        one.renderer->Render(one.subsetIndex, m_Channels);
    }
    else if (m_Instances.size() > 1)
        m_Instances[0].renderer->RenderMultiple(m_Instances.data(), m_Instances.size(), m_Channels);
    m_Instances.clear();
    // Clearing the flag makes the next Add take its channels without comparing them.
    m_HasChannels = false;
}
