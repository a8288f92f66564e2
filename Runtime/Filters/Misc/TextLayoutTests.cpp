#include "Runtime/Filters/Misc/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// A rectangle font in font units: letters advance 2 ('c' 3, 'd' 4) with a 1 x 1 quad above the pen, a space 1,
// line height 2. The 3-D text component is registered here, as the player does not.
class TextLayoutTest : public SceneTest
{
protected:
    LogCapture log;

    // The first line of every message so far, each ending in a line feed; the capture is emptied.
    std::string TakeMessages()
    {
        std::string messages;
        for (const LogCapture::Entry& entry : log.Entries())
            messages += entry.text.substr(0, entry.text.find('\n')) + "\n";
        log.Clear();
        return messages;
    }
    Font* font = nullptr;

    void RegisterTestClasses() override
    {
        RegisterClassLifecycleCallbacks(TextMesh::GetClassIDStatic(), &TextMesh::RegisterClass, nullptr, nullptr);
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        log.Clear();
        font = ProduceObject<Font>();
        font->ResetToDefaults();
        Font::CharacterRects characters;
        for (int code = 32; code < 127; ++code)
        {
            if (code == '?')
                continue; // missing
            CharacterInfo info;
            info.index = code;
            info.uv = Rectf(0.5F, 0.25F, 0.125F, 0.0625F);
            info.vert = code == ' ' ? Rectf() : Rectf(0, 0, 1, 1);
            info.width = code == ' ' ? 1.0F : code == 'c' ? 3.0F : code == 'd' ? 4.0F : 2.0F;
            characters.push_back(info);
        }
        font->SetRectangleFont(characters, 2, 16, 2);
    }

    TextLayoutSettings Settings(const char* text, int anchor = 0, int alignment = 0)
    {
        TextLayoutSettings settings;
        TextLayout::SetFont(settings, font);
        TextLayout::SetText(settings, text);
        settings.anchor = SInt16(anchor);
        settings.alignment = SInt16(alignment);
        settings.lineSpacing = 1.0F;
        settings.tabWidth = 4.0F;
        return settings;
    }
    struct Output
    {
        std::vector<TextLayoutVertex> vertices;
        std::vector<UInt16> indices;
        int vertexCount = 0;
        int indexCount = 0;
        AABB bounds;
    };
    static Output Generate(const TextLayoutSettings& settings)
    {
        Output out;
        out.vertices.resize(settings.text.size() * 4 + 1);
        out.indices.resize(settings.text.size() * 6 + 1);
        out.bounds =
            TextLayout::Generate(settings, out.vertices.data(), out.indices.data(), out.vertexCount, out.indexCount);
        return out;
    }
};

TEST_F(TextLayoutTest, AnchorsTheBlockAndAlignsItsLines)
{
    // Lines 10 and 6 wide, line height 2, anchored in the middle: the block from (-5, -2) to (5, 2).
    TextLayoutSettings settings = Settings("aaaaa\nbbb", 4, 1);
    Output out = Generate(settings);
    EXPECT_EQ(out.bounds.GetMin(), Vector3f(-5, -2, 0));
    EXPECT_EQ(out.bounds.GetMax(), Vector3f(5, 2, 0));
    EXPECT_EQ(TextLayout::ComputeBounds(settings), out.bounds);
    EXPECT_EQ(out.vertexCount, 36);
    EXPECT_EQ(out.indexCount, 48);
    EXPECT_EQ(out.vertices[24].position, Vector3f(-3, 0, 0)); // the second line's first letter, centred
    EXPECT_EQ(out.vertices[0].position, Vector3f(-5, 2, 0));
    EXPECT_EQ(out.vertices[2].position, Vector3f(-4, 3, 0));
    EXPECT_EQ(out.indices[0], 1);
    EXPECT_EQ(out.indices[5], 0);
    // Right alignment and a lower-right anchor; the trailing spaces do not widen a line.
    Output right = Generate(Settings("aa  \nb", 8, 2));
    EXPECT_EQ(right.bounds.GetMin(), Vector3f(-4, 0, 0));
    EXPECT_EQ(right.vertices[20].position.x, -2.0F);
    // A final line feed opens no counted line but takes its four vertices at the next line's start.
    Output feed = Generate(Settings("ab\n"));
    EXPECT_EQ(feed.bounds.GetMin(), Vector3f(0, -2, 0));
    EXPECT_EQ(feed.vertexCount, 12);
    EXPECT_EQ(feed.vertices[8].position, Vector3f(0, -2, 0));
    // The empty text: no lines, no vertices, a zero box at the origin whatever the anchor.
    Output empty = Generate(Settings("", 8));
    EXPECT_EQ(empty.vertexCount, 0);
    EXPECT_EQ(empty.bounds, AABB::zero);
}

TEST_F(TextLayoutTest, TabsSnappingKerningAndMissingCharacters)
{
    // A tab at x0 + 3 goes to x0 + 4; at x0 + 4 to x0 + 8.
    Output tab = Generate(Settings("c\tx", 2));
    const float x0 = -6.0F;
    EXPECT_EQ(tab.vertices[4].position.x, x0 + 4);
    EXPECT_EQ(tab.vertices[8].position.x, x0 + 4);
    EXPECT_EQ(Generate(Settings("d\tx")).vertices[8].position.x, 8.0F);
    // A zero tab width leaves the pen where it is.
    TextLayoutSettings zero = Settings("c\tx");
    zero.tabWidth = 0.0F;
    EXPECT_EQ(Generate(zero).vertices[8].position.x, 3.0F);

    // Snapping gives whole units for rectangle fonts only.
    TextLayoutSettings snapped = Settings("abc ab");
    snapped.characterSize = 0.3F;
    snapped.pixelSnapping = true;
    for (const TextLayoutVertex& vertex : Generate(snapped).vertices)
    {
        EXPECT_EQ(vertex.position.x, std::floor(vertex.position.x));
        EXPECT_EQ(vertex.position.y, std::floor(vertex.position.y));
    }
    Font* grid = ProduceObject<Font>();
    grid->ResetToDefaults();
    TextLayoutSettings gridSettings = snapped;
    gridSettings.font = grid;
    EXPECT_FLOAT_EQ(Generate(gridSettings).vertices[4].position.x, 0.3F);

    // A missing character keeps its quad and its six indices.
    Output missing = Generate(Settings("a?b"));
    EXPECT_EQ(missing.vertexCount, 12);
    EXPECT_EQ(missing.indexCount, 18);
    EXPECT_EQ(missing.vertices[4].position, missing.vertices[6].position);
    EXPECT_EQ(missing.vertices[8].position.x, 2.0F); // and no advance

    font->SetKerningValues({{{'a', 'b'}, -0.5F}});
    EXPECT_EQ(Generate(Settings("ab")).vertices[4].position.x, 1.5F);
    EXPECT_EQ(TakeMessages(), "");
}

TEST_F(TextLayoutTest, TextMeshRebuildsItsOwnMeshForItsRenderer)
{
    Vezud::GameObject* object = MakeGameObject("Text");
    MeshRenderer* renderer = ProduceObject<MeshRenderer>();
    renderer->ResetToDefaults();
    object->AddComponentInternal(renderer);
    TextMesh* text = ProduceObject<TextMesh>();
    object->AddComponentInternal(text);
    text->SetFont(font);
    text->SetText("ab\tc");
    text->SetCharacterSize(10.0F); // rectangle fonts scale by a tenth: 1 unit per font unit
    text->SetTabSize(2.0F);        // in space advances: a stop every 2
    text->SetAnchor(4);

    // A font's after-load step finds the registered component.
    SerializeBuffer buffer;
    WriteObjectToBuffer(*font, buffer);
    ASSERT_TRUE(ReadObjectFromBuffer(*font, buffer.data(), buffer.size()));
    font->OnAfterLoad(0);
    Mesh* mesh = text->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    EXPECT_EQ(mesh->GetVertexCount(), 16u);
    EXPECT_EQ(mesh->GetTotalTriangleCount(), 6u);
    std::vector<Vector3f> positions(16);
    mesh->GetVertices(positions.data());
    EXPECT_FLOAT_EQ(positions[12].x, -4.5F + 6.0F); // tab from x0 + 4 to x0 + 6, block 9 wide
    EXPECT_FLOAT_EQ(mesh->GetLocalAABB().m_Extent.x, 4.5F);

    // Past 16,382 code units the text is cut.
    text->SetText(std::string(20000, 'a'));
    text->RebuildMesh();
    EXPECT_EQ(mesh->GetVertexCount(), 4u * 16382u);
    EXPECT_EQ(mesh->GetTotalTriangleCount(), 2u * 16382u);
    EXPECT_EQ(TakeMessages(), "");
}
} // namespace
