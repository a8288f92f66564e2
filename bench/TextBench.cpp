// The GUI text mesh of a 1,000-character word-wrapped paragraph built anew each time (a new cache entry: glyph
// lookups, kerning, wrapping, the mesh filled) against a plain loop writing the same quads and indices from a
// precomputed array.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Testing/PlayerClasses.h"
#include "bench/BenchRatio.h"

namespace
{
// Paragraph is built on first use. It registers the classes and makes a rectangle font covering
// printable ASCII, then generates 1,000 characters of pseudo-random lowercase words. It builds the
// mesh once, copies out its positions, UVs and indices, and discards that cache entry. The first
// benchmark discards every entry before each Build so the whole mesh is generated each pass. The
// second only copies the captured arrays into interleaved vertices and an index list.
constexpr int kCharacters = 1000;
// Letters advance 7 to 10 units and a space 4, so a wrapped line holds roughly 30 to 43 letters.
constexpr float kWrapWidth = 300.0F;

struct Paragraph
{
    Font* font = nullptr;
    std::vector<UInt16> text;
    // The quads the build writes, for the baseline.
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<UInt16> indices;

    Paragraph()
    {
        RegisterPlayerClassesOnce();
        font = ProduceObject<Font>();
        font->ResetToDefaults();
        Font::CharacterRects characters;
        for (int code = 32; code < 127; ++code)
        {
            CharacterInfo info;
            info.index = code;
            // UV cells lie on a 16 by 8 grid: 'A' (65) gets u = 1/16 = 0.0625 and v = 4/8 = 0.5.
            info.uv = Rectf(float(code % 16) / 16.0F, float(code / 16) / 8.0F, 0.0625F, 0.125F);
            info.vert = code == ' ' ? Rectf() : Rectf(1, 0, 7 + code % 3, -12);
            // Letters advance 7 + code % 4, e.g. 'a' (97) advances 8; a space has an empty quad
            // and advances 4.
            info.width = code == ' ' ? 4.0F : float(7 + code % 4);
            characters.push_back(info);
        }
        font->SetRectangleFont(characters, 16, 16, 12);
        // The text holds only lowercase letters and spaces, so of these pairs only 'r' followed by
        // 'a' can occur.
        font->SetKerningValues({{{'A', 'V'}, -1}, {{'T', 'o'}, -1}, {{'V', 'A'}, -1}, {{'r', 'a'}, -1}});
        unsigned seed = 7;
        while (int(text.size()) < kCharacters)
        {
            seed = seed * 1103515245u + 12345u;
            // Fixed-seed generator; each word is 2 to 9 letters.
            const int length = 2 + int(seed >> 16) % 8;
            for (int i = 0; i < length && int(text.size()) < kCharacters; ++i)
                text.push_back(UInt16('a' + (seed >> (i + 3)) % 26));
            // A space is added only while there is room, so the text is exactly 1,000 units and
            // may end mid-word.
            if (int(text.size()) < kCharacters)
                text.push_back(' ');
        }
        TextMeshGenerator2& entry = Build();
        Mesh& mesh = *entry.GetMesh();
        positions.resize(mesh.GetVertexCount());
        uvs.resize(mesh.GetVertexCount());
        mesh.GetVertices(positions.data());
        mesh.GetUv(0, uvs.data());
        const UInt16* source = mesh.GetSubMeshIndices(0);
        indices.assign(source, source + mesh.GetSubMeshFast(0).indexCount);
        // Leaves the cache empty so the first timed build cannot find this entry.
        TextMeshGenerator2::DiscardAll();
    }
    TextMeshGenerator2& Build()
    {
        return TextMeshGenerator2::Acquire(UTF16Buffer(text.data(), int(text.size())), font, 0, kWrapWidth, 16.0F, 0,
                                           0);
    }
};

Paragraph& GetParagraph()
{
    static Paragraph s_Paragraph;
    return s_Paragraph;
}

void WrappedParagraphMeshBuiltAnew(benchmark::State& state)
{
    Paragraph& paragraph = GetParagraph();
    for (auto _ : state)
    {
        // Discarding first makes each Acquire create a new entry rather than reuse the previous
        // one.
        TextMeshGenerator2::DiscardAll();
        benchmark::DoNotOptimize(paragraph.Build().GetTextRect());
    }
    TextMeshGenerator2::DiscardAll();
}
BENCHMARK(WrappedParagraphMeshBuiltAnew);

void PrecomputedQuadsWrittenInALoop(benchmark::State& state)
{
    Paragraph& paragraph = GetParagraph();
    struct Vertex
    {
        Vector3f position;
        Vector2f uv;
    };
    for (auto _ : state)
    {
        // Both containers are allocated inside the loop, so their allocation is timed as it is in
        // the build.
        std::vector<Vertex> vertices(paragraph.positions.size());
        std::vector<UInt16> indices;
        indices.reserve(paragraph.indices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = {paragraph.positions[i], paragraph.uvs[i]};
        // Copies six indices per step, the two triangles of one quad.
        for (size_t i = 0; i < paragraph.indices.size(); i += 6)
            indices.insert(indices.end(), paragraph.indices.begin() + long(i), paragraph.indices.begin() + long(i) + 6);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PrecomputedQuadsWrittenInALoop);
} // namespace

VEZUD_BENCH_RATIO("1,000-character wrapped paragraph's text mesh built anew vs the same quads written in a loop",
                  "WrappedParagraphMeshBuiltAnew", "PrecomputedQuadsWrittenInALoop", 2.0, true);
