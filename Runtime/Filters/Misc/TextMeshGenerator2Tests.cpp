#include "Runtime/Filters/Misc/TextMeshGenerator2.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Testing/BoxFont.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// A rectangle font: letters advance 10 with an 8 x 12 quad hanging from the pen, a space 4, line height 16;
// 'A' followed by 'V' moves 'V' 2 to the left.
class TextMeshGeneratorTest : public SceneTest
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

    void SetUp() override
    {
        SceneTest::SetUp();
        log.Clear();
        font = MakeBoxFont();
        font->SetKerningValues({{{'A', 'V'}, -2.0F}});
        Font::SetCurrentFrameForTests(0);
    }
    void TearDown() override
    {
        TextMeshGenerator2::DiscardAll();
        TextMeshGenerator2::SetDefaultFontForTests(nullptr);
        SceneTest::TearDown();
    }

    TextMeshGenerator2& Acquire(const std::u16string& text, float wrap = 0, int alignment = 0)
    {
        return TextMeshGenerator2::Acquire(UTF16Buffer(reinterpret_cast<const UInt16*>(text.data()), int(text.size())),
                                           font, alignment, wrap, 16, 0, 0);
    }
    static std::vector<Vector3f> Positions(const TextMeshGenerator2& entry)
    {
        std::vector<Vector3f> positions(entry.GetMesh()->GetVertexCount());
        entry.GetMesh()->GetVertices(positions.data());
        return positions;
    }
};

TEST_F(TextMeshGeneratorTest, EmptyTextIsOneLineWithOneCaret)
{
    TextMeshGenerator2& entry = Acquire(u"");
    EXPECT_EQ(entry.GetMesh()->GetVertexCount(), 4u);
    EXPECT_EQ(entry.GetMesh()->GetTotalTriangleCount(), 0u);
    ASSERT_EQ(entry.GetCarets().size(), 1u);
    EXPECT_EQ(entry.GetCarets()[0], Vector2f(0, 0));
    EXPECT_EQ(entry.GetTextRect(), Rectf(0, 0, 0, 16));
}

TEST_F(TextMeshGeneratorTest, LaysOutQuadsCaretsAndMeasuresWithoutTrailingSpaces)
{
    TextMeshGenerator2& entry = Acquire(u"ab  ");
    EXPECT_EQ(entry.GetTextRect(), Rectf(0, 0, 20, 16));
    EXPECT_EQ(entry.GetMesh()->GetVertexCount(), 20u);
    EXPECT_EQ(entry.GetMesh()->GetTotalTriangleCount(), 4u);
    const std::vector<Vector3f> p = Positions(entry);
    // 'b' at pen 10: its quad from (11, 0) to (19, 12), y down.
    EXPECT_EQ(p[4], Vector3f(11, 0, 0));
    EXPECT_EQ(p[6], Vector3f(19, 12, 0));
    EXPECT_EQ(entry.GetCarets()[4], Vector2f(28, 0));
    EXPECT_EQ(Acquire(u" ab").GetTextRect().width, 24.0F); // a leading space counts
    // Centred and right-aligned lines sit around x = 0.
    EXPECT_EQ(Acquire(u"ab", 0, 1).GetTextRect(), Rectf(-10, 0, 20, 16));
    EXPECT_EQ(Acquire(u"ab", 0, 2).GetCarets()[0], Vector2f(-20, 0));
    // Tabs go to the next stop strictly to the right.
    const TextMeshGenerator2& tabs = Acquire(u"\t\tx");
    EXPECT_EQ(tabs.GetCarets()[1], Vector2f(16, 0));
    EXPECT_EQ(tabs.GetCarets()[2], Vector2f(32, 0));
    // A line feed starts the next line h lower.
    const TextMeshGenerator2& lines = Acquire(u"a\nbc");
    EXPECT_EQ(lines.GetCarets()[2], Vector2f(0, 16));
    EXPECT_EQ(lines.GetTextRect(), Rectf(0, 0, 20, 32));
    // "AV" is kerned: 'V' starts 2 left of the advance.
    EXPECT_EQ(Positions(Acquire(u"AV"))[4].x, 9.0F);
    EXPECT_EQ(Positions(Acquire(u"VA"))[4].x, 11.0F);
    EXPECT_EQ(TakeMessages(), "");
}

TEST_F(TextMeshGeneratorTest, WrapsBetweenWordsAndInsideAWordWiderThanTheLine)
{
    // Broken inside the word before the character whose advance would cross 100.
    TextMeshGenerator2& inside = Acquire(u"abcdefghijklmno", 100);
    EXPECT_EQ(inside.GetCarets()[10], Vector2f(0, 16));
    EXPECT_EQ(inside.GetCarets()[9], Vector2f(90, 0));
    EXPECT_EQ(Positions(inside)[40], Vector3f(1, 16, 0));
    EXPECT_EQ(inside.GetTextRect(), Rectf(0, 0, 100, 32));

    // Between words the whole word moves; the line left behind ends at its last letter.
    TextMeshGenerator2& words = Acquire(u"abcdef ghijk", 100);
    EXPECT_EQ(words.GetCarets()[7], Vector2f(0, 16));
    EXPECT_EQ(words.GetCarets()[12], Vector2f(50, 16));
    EXPECT_EQ(words.GetTextRect(), Rectf(0, 0, 60, 32));
    // A tab past the wrap width starts the next line at one tab stop.
    TextMeshGenerator2& tab = Acquire(u"abcdefghij\tx", 100);
    EXPECT_EQ(tab.GetCarets()[11], Vector2f(16, 16));
}

// The vertex range and bounds the build hands the mesh are those a scan of its triangles gives.
TEST_F(TextMeshGeneratorTest, TheMeshsRangeAndBoundsAreThoseOfItsTriangles)
{
    const std::u16string texts[] = {u" AVa\tb cdefgh ijklmnopqrstuv\nwx  ", u"   ", u"ab"};
    for (const std::u16string& text : texts)
        for (int alignment : {0, 1, 2})
        {
            Mesh& mesh = *Acquire(text, 60, alignment).GetMesh();
            const SubMesh built = mesh.GetSubMeshFast(0);
            mesh.RecalculateSubmeshVertexRange(0);
            mesh.RecalculateSubmeshBounds(0);
            const SubMesh& scanned = mesh.GetSubMeshFast(0);
            EXPECT_EQ(built.firstVertex, scanned.firstVertex);
            EXPECT_EQ(built.vertexCount, scanned.vertexCount);
            EXPECT_EQ(built.localAABB.m_Center, scanned.localAABB.m_Center);
            EXPECT_EQ(built.localAABB.m_Extent, scanned.localAABB.m_Extent);
        }
}

TEST_F(TextMeshGeneratorTest, LongTextsAreCutToFitSixteenBitIndices)
{
    const std::u16string text(20000, u'a');
    TextMeshGenerator2& entry = Acquire(text);
    EXPECT_EQ(entry.GetCarets().size(), 16383u);
    EXPECT_EQ(entry.GetMesh()->GetVertexCount(), 65532u);
    EXPECT_EQ(entry.GetMesh()->GetTotalTriangleCount(), 2u * 16382u);
}

TEST_F(TextMeshGeneratorTest, CachedEntriesAgeOutAfterSixUnusedFrames)
{
    TextMeshGenerator2* first = &Acquire(u"kept");
    EXPECT_EQ(first->GetLastUsedFrame(), 0);
    Font::SetCurrentFrameForTests(5);
    TextMeshGenerator2::ExpireUnused();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
    Font::SetCurrentFrameForTests(6);
    TextMeshGenerator2::ExpireUnused();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u); // never used again

    Acquire(u"kept");
    Font::SetCurrentFrameForTests(10);
    TextMeshGenerator2& hit = Acquire(u"kept");
    EXPECT_EQ(hit.GetLastUsedFrame(), 10);
    EXPECT_EQ(&Acquire(u"other"), &Acquire(u"other"));
    EXPECT_NE(&Acquire(u"kept", 50), &hit); // other settings, another entry
    Font::SetCurrentFrameForTests(15);
    TextMeshGenerator2::ExpireUnused();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);
    Font::SetCurrentFrameForTests(16);
    TextMeshGenerator2::ExpireUnused();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0u);

    // Overrides on a font that is not dynamic: warned once, when the entry is built.
    const UInt16 a[] = {'a'};
    TextMeshGenerator2& sized = TextMeshGenerator2::Acquire(UTF16Buffer(a, 1), font, 0, 0, 16, 30, 1);
    EXPECT_EQ(&TextMeshGenerator2::Acquire(UTF16Buffer(a, 1), font, 0, 0, 16, 30, 1), &sized);
    EXPECT_EQ(TakeMessages(), "Font size and style overrides are only supported for dynamic fonts.\n");
}

TEST_F(TextMeshGeneratorTest, CaretQueriesFollowTheOriginInTheRectangle)
{
    TextMeshGenerator2& entry = Acquire(u"abc\nde");
    const Rectf rect(100, 50, 200, 80);
    EXPECT_EQ(entry.ComputeTextOrigin(rect), Vector2f(100, 50));
    EXPECT_EQ(entry.CaretPosition(rect, 5), Vector2f(110, 66));
    EXPECT_EQ(entry.CaretPosition(rect, 99), Vector2f(120, 66));
    EXPECT_EQ(entry.CaretPosition(rect, -3), Vector2f(100, 50));
    EXPECT_EQ(entry.CaretIndexAt(rect, Vector2f(112, 55)), 1);
    // A little left of a line's first character: that line's first index; below the last line: the last.
    EXPECT_EQ(entry.CaretIndexAt(rect, Vector2f(100 - 4000, 70)), 4);
    EXPECT_EQ(entry.CaretIndexAt(rect, Vector2f(95, 52)), 0);
    EXPECT_EQ(entry.CaretIndexAt(rect, Vector2f(150, 500)), 6);

    TextMeshGenerator2& centred = Acquire(u"ab", 0, 4);
    EXPECT_EQ(centred.ComputeTextOrigin(rect), Vector2f(200, 82));
    EXPECT_EQ(Acquire(u"ab", 0, 8).ComputeTextOrigin(rect), Vector2f(300, 114));
}

TEST_F(TextMeshGeneratorTest, WithoutAnyFontTheEntryIsEmpty)
{
    const UInt16 text[] = {'a', 'b'};
    TextMeshGenerator2& entry = TextMeshGenerator2::Acquire(UTF16Buffer(text, 2), nullptr, 0, 0, 16, 0, 0);
    EXPECT_EQ(entry.GetMesh()->GetVertexCount(), 0u);
    EXPECT_EQ(entry.GetTextRect(), Rectf());
    EXPECT_EQ(entry.CaretPosition(Rectf(5, 5, 10, 10), 1), Vector2f(5, 5));
    EXPECT_EQ(entry.CaretIndexAt(Rectf(), Vector2f(3, 3)), 0);
    EXPECT_TRUE(log.Contains("The resource Arial.ttf could not be loaded from the resource file!"));
    // With a default font, a null font is that one.
    TextMeshGenerator2::SetDefaultFontForTests(font);
    EXPECT_EQ(TextMeshGenerator2::Acquire(UTF16Buffer(text, 2), nullptr, 0, 0, 16, 0, 0).GetTextRect().width, 20.0F);
}
} // namespace
