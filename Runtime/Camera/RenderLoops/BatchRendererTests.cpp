/*
 * Checks the batcher's grouping with renderers that log each draw into a shared journal. A single
 * pending renderer draws alone, a pass change flushes the group, and unbatchable renderers,
 * texture coordinate generation or a pass without vertices skip the group. The fixture makes pass2
 * equal to pass1 plus a texture coordinate channel, so the two compare unequal.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Testing/GfxDeviceFixtures.h"

namespace
{
// A renderer that writes down how it was drawn: "R<id>:<subset>" alone, "B[<ids>]" through the batch path.
class RecordingRenderer : public Renderer
{
public:
    RecordingRenderer(int rendererID, std::vector<std::string>& journal)
        : Renderer(kMemBaseObject, kCreateObjectDefault)
        , m_ID(rendererID)
        , m_Journal(journal)
    {
        SetBatchable(1);
    }
    void Render(int subsetIndex, const ChannelAssigns&) override
    {
        m_Journal.push_back("R" + std::to_string(m_ID) + ":" + std::to_string(subsetIndex));
    }
    void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns&) override
    {
        std::string entry = "B[";
        for (size_t i = 0; i < count; ++i)
            entry += (i ? "," : "") + std::to_string(static_cast<RecordingRenderer*>(instances[i].renderer)->m_ID);
        m_Journal.push_back(entry + "]");
    }

private:
    int m_ID;
    std::vector<std::string>& m_Journal;
};

class Batcher : public RecordedDeviceInstance
{
protected:
    std::vector<std::string> journal;
    RecordingRenderer a{1, journal}, b{2, journal}, c{3, journal};
    BatchRenderer batcher;
    ChannelAssigns pass1, pass2;
    Matrix4x4f xform;

    void SetUp() override
    {
        RecordedDeviceInstance::SetUp();
        pass1.Bind(kShaderChannelVertex, kVertexCompVertex);
        pass2 = pass1;
        pass2.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    }
};
} // namespace

TEST_F(Batcher, GroupsOfOneDrawAloneLargerGroupsTakeTheBatchPath)
{
    batcher.Add(&a, 0, pass1, xform, 0);
    batcher.Flush();
    EXPECT_EQ(journal, std::vector<std::string>{"R1:0"});
    journal.clear();

    // A pass change flushes the group before it.
    batcher.Add(&a, 0, pass1, xform, 0);
    batcher.Add(&b, 1, pass1, xform, 0);
    // c's different pass draws the pending a and b as one batch, while c itself stays pending
    // until Flush.
    batcher.Add(&c, 2, pass2, xform, 0);
    EXPECT_EQ(journal, std::vector<std::string>{"B[1,2]"});
    batcher.Flush();
    EXPECT_EQ(journal, (std::vector<std::string>{"B[1,2]", "R3:2"}));
    EXPECT_EQ(batcher.GetPendingCount(), 0u);
}

TEST_F(Batcher, RenderersThatCannotBatchAreDrawnAtOnce)
{
    b.SetBatchable(0);
    batcher.Add(&a, 0, pass1, xform, 0);
    // b is drawn at once without flushing, and a stays pending.
    batcher.Add(&b, 0, pass1, xform, 0);
    EXPECT_EQ(journal, std::vector<std::string>{"R2:0"});
    // Coordinate generation from normals on a unit: every renderer at once.
    device->SetTexture(0, 1, 2);
    device->SetTextureTransform(0, 2, 1, true, nullptr);
    // c is drawn at once because of the coordinate generation, and a is still pending.
    batcher.Add(&c, 0, pass1, xform, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"R2:0", "R3:0"}));
    // A pass without a vertex array.
    device->SetTextureTransform(0, 2, 0, true, nullptr);
    ChannelAssigns colorsOnly;
    colorsOnly.Bind(kShaderChannelColor, kVertexCompColor);
    // colorsOnly differs from pass1, so a is flushed alone as R1:0. c is then drawn directly
    // because the pass lacks the vertex component.
    batcher.Add(&c, 1, colorsOnly, xform, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"R2:0", "R3:0", "R1:0", "R3:1"})); // the pass change flushed a
    batcher.Flush();
}
