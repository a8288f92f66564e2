/*
 * Exercises the OpenGL ES 1.x geometry path through two fixtures. The headless tests render into a
 * small target and sample pixels; by the note on pixel row 16, the target is 32 rows tall. The
 * recorded tests inspect the GL calls captured in `gl` and the messages in `log`. Meshes hand
 * separate position and colour arrays to a VBO, which interleaves them. Dynamic chunks are filled
 * in place between GetChunk and ReleaseChunk and then drawn with DrawChunk, and immediate geometry
 * goes through ImmediateBegin, ImmediateVertex and ImmediateEnd. Several tests change
 * GetGraphicsCaps fields, the GL function table or the global client-array mask, so each sets what
 * it relies on before drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Testing/GfxDeviceFixtures.h"

namespace
{
// Arguments are held as doubles, so enums, counts and strides all compare as one vector against
// the recorded calls.
GLCall Call(const char* name, std::vector<double> args = {})
{
    return GLCall{name, std::move(args)};
}

// Position and colour, the layout most of these draws use.
struct ColoredVertex
{
    float x, y, z;
    // Three floats and four colour bytes make a 16-byte vertex; the chunk tests write this layout
    // straight into chunks that hold position and colour.
    UInt8 r, g, b, a;
};

// Serves as the channel assignment for the VBO draws and for DrawChunk, whose data holds only
// these two channels.
ChannelAssigns PositionColor()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}

// A mesh's vertex data with positions and colours in two separate arrays (tightly packed).
struct TwoArrayMesh
{
    std::vector<float> positions;
    std::vector<UInt8> colors;
    std::vector<UInt16> indices;

    // The channel pointers alias the vectors, so the mesh must outlive the UpdateVertexData call;
    // the vertex count is floats / 3, for example 9 floats give 3 vertices.
    VertexBufferData Data()
    {
        VertexBufferData data;
        data.channel[kShaderChannelVertex] = positions.data();
        data.channel[kShaderChannelColor] = colors.data();
        data.vertexCount = static_cast<int>(positions.size() / 3);
        return data;
    }
};

// The lower-left half of the target, in one colour.
TwoArrayMesh LowerLeftTriangle(UInt8 r, UInt8 g, UInt8 b)
{
    TwoArrayMesh mesh;
    // (-1,-1), (1,-1) and (-1,1) cover the half below the anti-diagonal, so pixel (4,4) is inside
    // and pixel (28,28) is outside.
    mesh.positions = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
    // Four bytes per vertex, 12 colour bytes in all, matching the three positions.
    for (int i = 0; i < 3; ++i)
        mesh.colors.insert(mesh.colors.end(), {r, g, b, 255});
    mesh.indices = {0, 1, 2};
    return mesh;
}

class HeadlessGeometry : public HeadlessDeviceInstance
{
};
class RecordedGeometry : public RecordedDeviceInstance
{
};
} // namespace

TEST_F(HeadlessGeometry, ATriangleThroughAVertexBufferWithAndWithoutAVertexArrayObject)
{
    // Mesa offers the extension on ES 1.1 but refuses its calls; the probe's trial then turns it off and only
    // the plain set-up can be drawn here (the recording tests take the object path).
    const bool probed = GetGraphicsCaps().hasVertexArrayObject;
    // The same mesh is drawn once through the vertex-array-object path and once through the plain
    // set-up.
    for (bool vao : {true, false})
    {
        if (vao && !probed)
        {
            RecordProperty("vertex_array_objects", "refused by this context");
            continue;
        }
        // The cap alone chooses which path GLESVBO's DrawVBO takes, so forcing it selects the path
        // under test.
        GetGraphicsCaps().hasVertexArrayObject = vao;
        ClearBlack();
        TwoArrayMesh mesh = LowerLeftTriangle(255, 0, 0);
        VBO* vbo = device->CreateVBO();
        vbo->UpdateVertexData(mesh.Data());
        vbo->UpdateIndexData(IndexBufferData{mesh.indices.data(), 3});
        const ChannelAssigns channels = PositionColor();
        for (int draw = 0; draw < 2; ++draw) // the second draw reuses the object
            vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, 0);
        // Two draws with one assignment must leave exactly one object, and none when the cap is
        // off.
        EXPECT_EQ(static_cast<GLESVBO*>(vbo)->GetVertexArrayObjectCount(), vao ? 1u : 0u);
        EXPECT_TRUE(NearPixel(Pixel(4, 4), {255, 0, 0, 255})) << "vao " << vao;
        EXPECT_TRUE(NearPixel(Pixel(28, 28), {0, 0, 0, 255})) << "vao " << vao;
        device->DeleteVBO(vbo);
    }
    // Errors from both passes accumulate, so one check at the end covers every GL call above.
    EXPECT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadlessGeometry, StreamedChunksInEveryRenderMode)
{
    DynamicVBO& dynamic = device->GetDynamicVBO();
    // The mask names the same two channels that ColoredVertex lays out.
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const ChannelAssigns channels = PositionColor();
    // Each corner gets colour (0, g, 255, 255).
    auto quad = [](ColoredVertex* v, float x0, float y0, float x1, float y1, UInt8 g)
    {
        // Strip order: (x0, y0), (x1, y0), (x0, y1), (x1, y1).
        const float xy[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        for (int i = 0; i < 4; ++i)
            v[i] = ColoredVertex{xy[i][0], xy[i][1], 0, 0, g, 255, 255};
    };

    struct Case
    {
        DynamicVBO::RenderMode mode;
        UInt32 vertices;
        std::vector<UInt16> indices;
    };
    // All three modes draw the same quad. Indexed triangles use two triangles, 0,1,2 and 2,1,3;
    // the plain strip takes its 4 vertices in order; the indexed strip lists 0..3.
    const Case cases[] = {{DynamicVBO::kDrawIndexedTriangles, 4, {0, 1, 2, 2, 1, 3}},
                          {DynamicVBO::kDrawTriangleStrip, 4, {}},
                          {DynamicVBO::kDrawIndexedTriangleStrip, 4, {0, 1, 2, 3}}};
    for (const Case& c : cases)
    {
        ClearBlack();
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, c.vertices, UInt32(c.indices.size()), c.mode, &vertices, &indices));
        // The quad spans -1..0 on both axes, the lower-left quarter, so pixel (4,4) takes its
        // colour and pixel (28,28) stays black.
        quad(static_cast<ColoredVertex*>(vertices), -1, -1, 0, 0, 200);
        if (!c.indices.empty())
            std::memcpy(indices, c.indices.data(), c.indices.size() * 2);
        // ReleaseChunk receives the counts actually written, here everything that was asked for.
        dynamic.ReleaseChunk(c.vertices, UInt32(c.indices.size()));
        dynamic.DrawChunk(channels, 2);
        EXPECT_TRUE(NearPixel(Pixel(4, 4), {0, 200, 255, 255})) << "mode " << c.mode;
        EXPECT_TRUE(NearPixel(Pixel(28, 28), {0, 0, 0, 255})) << "mode " << c.mode;
    }

    // Quads: more than the index table holds, the last quad alone covering the upper-right quarter. The quad
    // order is the table's: v+1, v+2, v and v+2, v+3, v, so corners go round.
    ClearBlack();
    const UInt32 quads = DynamicGLESVBO::kMaxQuads + 20;
    void* vertices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(mask, quads * 4, 0, DynamicVBO::kDrawQuads, &vertices, nullptr));
    ColoredVertex* v = static_cast<ColoredVertex*>(vertices);
    // Every quad but the last collapses onto (-1,-1) and has no area. Only the last quad lands in
    // the second piece, so its green pixel shows that the split draw reached the end.
    for (UInt32 k = 0; k + 1 < quads; ++k)
        for (int i = 0; i < 4; ++i)
            v[k * 4 + i] = ColoredVertex{-1, -1, 0, 255, 255, 255, 255}; // no area
    // Corners go round the upper-right quarter in order, as the quad index table expects.
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        v[(quads - 1) * 4 + i] = ColoredVertex{corners[i][0], corners[i][1], 0, 0, 255, 0, 255};
    // The counters restart so that the checks below see only this chunk's draws.
    device->ResetFrameStats();
    dynamic.ReleaseChunk(quads * 4, 0);
    dynamic.DrawChunk(channels, quads * 2);
    EXPECT_TRUE(NearPixel(Pixel(28, 28), {0, 255, 0, 255}));
    EXPECT_TRUE(NearPixel(Pixel(4, 4), {0, 0, 0, 255}));
    EXPECT_EQ(device->GetFrameStats().drawCalls, 2); // in two pieces
    // Degenerate quads still count: two triangles for each of the quads.
    EXPECT_EQ(device->GetFrameStats().trianglesCounted, int(quads * 2));
    EXPECT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadlessGeometry, ImmediateTrianglesStripsQuadsAndLines)
{
    const float blue[4] = {0, 0, 1, 1};
    // The colour is set before ImmediateBegin and applies to every immediate vertex that follows.
    device->SetColor(blue);
    struct Case
    {
        GfxPrimitiveType type;
        std::vector<float> xy;
        int x, y; // a pixel drawn
    };
    // Pixel row 16's centre lies at y = 0.03125.
    const Case cases[] = {
        {kPrimitiveTriangles, {-1, -1, 1, -1, -1, 1}, 4, 4},
        {kPrimitiveTriangleStrip, {-1, -1, 0, -1, -1, 0, 0, 0}, 12, 12},
        {kPrimitiveQuads, {0, 0, 1, 0, 1, 1, 0, 1}, 28, 28},
        {kPrimitiveLines, {-1, 0.03125F, 1, 0.03125F}, 10, 16},
    };
    for (const Case& c : cases)
    {
        ClearBlack();
        device->ImmediateBegin(c.type);
        for (size_t i = 0; i < c.xy.size(); i += 2)
            device->ImmediateVertex(c.xy[i], c.xy[i + 1], 0);
        device->ImmediateEnd();
        EXPECT_TRUE(NearPixel(Pixel(c.x, c.y), {0, 0, 255, 255})) << "type " << c.type;
        // The black sample is chosen per case. Quads cover the upper-right quarter, so (4,4) is
        // checked. Lines fill only row 16, so (28,20) is checked. Triangles and strips cover the
        // lower-left, so (28,28) is checked.
        EXPECT_TRUE(NearPixel(Pixel(c.type == kPrimitiveQuads ? 4 : 28,
                                    c.type == kPrimitiveLines ? 20 : 4 + 24 * (c.type != kPrimitiveQuads)),
                              {0, 0, 0, 255}))
            << "type " << c.type;
    }
    EXPECT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RecordedGeometry, ImmediateListsAreDrawnAtTwoHundredFiftyTwoVertices)
{
    struct Case
    {
        GfxPrimitiveType type;
        GLCall draw252; // the draw of a full list
    };
    // 252 quad vertices make 63 quads, 126 triangles and 378 indices.
    const Case cases[] = {
        {kPrimitiveTriangles, Call("DrawArrays", {GL_TRIANGLES, 0, 252})},
        {kPrimitiveTriangleStrip, Call("DrawArrays", {GL_TRIANGLE_STRIP, 0, 252})},
        {kPrimitiveQuads, Call("DrawElements", {GL_TRIANGLES, 378, GL_UNSIGNED_SHORT})},
        {kPrimitiveLines, Call("DrawArrays", {GL_LINES, 0, 252})},
    };
    for (const Case& c : cases)
    {
        const char* drawName = c.draw252.name.c_str();
        device->ImmediateBegin(c.type);
        for (int i = 0; i < 252; ++i)
            device->ImmediateVertex(0, 0, 0);
        // A full list is not flushed by its 252nd vertex.
        EXPECT_TRUE(gl.Named(drawName).empty()) << c.type << ": 252 vertices stay in the list";
        device->ImmediateVertex(0, 0, 0);
        // The 253rd vertex flushes the 252 already held and starts a new list with itself.
        EXPECT_EQ(gl.Named(drawName), GLCalls{c.draw252}) << c.type;
        gl.Clear();
        device->ImmediateEnd();
        // ImmediateEnd still issues a draw for the single leftover vertex.
        EXPECT_EQ(gl.Named(drawName).size(), 1u) << c.type << ": the one vertex left";
        gl.Clear();

        // 251 is never split.
        device->ImmediateBegin(c.type);
        for (int i = 0; i < 251; ++i)
            device->ImmediateVertex(0, 0, 0);
        device->ImmediateEnd();
        EXPECT_EQ(gl.Named(drawName).size(), 1u) << c.type;
        gl.Clear();
    }

    // Eight quad vertices: 12 indices, 4 triangles; the arrays are disabled after.
    device->ResetFrameStats();
    device->ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 8; ++i)
        device->ImmediateVertex(0, 0, 0);
    device->ImmediateEnd();
    EXPECT_EQ(gl.Named("DrawElements"), GLCalls{Call("DrawElements", {GL_TRIANGLES, 12, GL_UNSIGNED_SHORT})});
    EXPECT_EQ(device->GetFrameStats().trianglesReported, 4);
    EXPECT_EQ(GetClientArrayMask(), 0u);
    // Nothing to draw: no call.
    gl.Clear();
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateEnd();
    // A Begin/End pair with no vertices makes no GL call at all, not even a state change.
    EXPECT_EQ(gl.Take(), GLCalls{});
}

TEST_F(RecordedGeometry, ImmediateCoordinatesRefuseUnitsOutsideZeroToSeven)
{
    // 8, -1 and -100 fall outside 0..7 and must each be logged; unit 7, the top of the range, is
    // accepted silently.
    for (int unit : {8, -1, -100})
    {
        device->ImmediateTexCoord(unit, 1, 2);
        EXPECT_TRUE(log.Contains("Invalid unit for texcoord")) << unit;
        log.Clear();
    }
    device->ImmediateTexCoord(7, 1, 2);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(RecordedGeometry, ChunkRoomAndReleases)
{
    DynamicVBO& dynamic = device->GetDynamicVBO();
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const ChannelAssigns channels = PositionColor();
    void* vertices = nullptr;
    void* indices = nullptr;

    // 0 maximum vertices reserves room for 8.
    ASSERT_TRUE(dynamic.GetChunk(mask, 0, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    EXPECT_TRUE(dynamic.IsChunkLent());
    // Releasing exactly the 8 reserved vertices is accepted without a message.
    dynamic.ReleaseChunk(8, 0);
    EXPECT_FALSE(dynamic.IsChunkLent());
    EXPECT_TRUE(log.Take().empty());
    ASSERT_TRUE(dynamic.GetChunk(mask, 0, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    // Releasing 9 against the 8 lent is logged.
    dynamic.ReleaseChunk(9, 0);
    EXPECT_TRUE(log.Contains("more than it was lent"));
    log.Clear();
    gl.Clear();
    dynamic.DrawChunk(channels, 4);
    // The over-released chunk still draws two quads: 12 indices for the 4 triangles asked for.
    EXPECT_EQ(gl.Named("DrawElements"), GLCalls{Call("DrawElements", {GL_TRIANGLES, 12, GL_UNSIGNED_SHORT})});

    // Released with 0 indices: indexed triangles draw nothing, quads draw.
    gl.Clear();
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(channels, 2);
    EXPECT_EQ(gl.Take(), GLCalls{});
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(channels, 2);
    // One quad of 4 vertices makes 6 indices.
    EXPECT_EQ(gl.Named("DrawElements"), GLCalls{Call("DrawElements", {GL_TRIANGLES, 6, GL_UNSIGNED_SHORT})});

    // The buffers grow to what a chunk needs, exactly.
    ASSERT_TRUE(dynamic.GetChunk(mask, 10000, 5000, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    dynamic.ReleaseChunk(0, 0);
    const DynamicGLESVBO& gles = static_cast<const DynamicGLESVBO&>(dynamic);
    // Capacities are in bytes: 10000 vertices at 16 bytes give 160000, and 5000 indices at 2 bytes
    // give 10000.
    EXPECT_EQ(gles.GetVertexCapacity(), 160000u);
    EXPECT_EQ(gles.GetIndexCapacity(), 10000u);
}

TEST_F(RecordedGeometry, AStrideTwentyMeshLeavesTheNormalArrayOff)
{
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> uvs = {0, 0, 1, 0, 0, 1};
    std::vector<UInt16> indices = {0, 1, 2};
    VertexBufferData data;
    data.channel[kShaderChannelVertex] = positions.data();
    data.channel[kShaderChannelTexCoord0] = uvs.data();
    data.vertexCount = 3;
    VBO* vbo = device->CreateVBO();
    vbo->UpdateVertexData(data);
    // 12 position bytes plus 8 coordinate bytes make a stride of 20, and 3 vertices make the 60
    // bytes that BufferData receives.
    EXPECT_EQ(vbo->GetStride(), 20);
    EXPECT_EQ(vbo->GetVertexSize(), 60);
    EXPECT_EQ(gl.Named("BufferData"), GLCalls{Call("BufferData", {GL_ARRAY_BUFFER, 60, GL_STATIC_DRAW})});
    vbo->UpdateIndexData(IndexBufferData{indices.data(), 3});

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    // The normal channel is assigned but marked missing, so its array must not be enabled.
    const UInt32 missing = 1u << kShaderChannelNormal;
    // The normal bit starts set in the global mask, so the draw has to turn that array off rather
    // than merely skip it.
    SetClientArrayMask(1u << kVertexCompNormal); // left on by an earlier draw
    gl.Clear();
    vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, missing);
    const GLCalls calls = gl.Take();
    auto has = [&](const GLCall& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    EXPECT_TRUE(has(Call("VertexPointer", {3, GL_FLOAT, 20})));
    EXPECT_TRUE(has(Call("TexCoordPointer", {2, GL_FLOAT, 20})));
    EXPECT_TRUE(has(Call("DisableClientState", {GL_NORMAL_ARRAY})));
    EXPECT_FALSE(has(Call("EnableClientState", {GL_NORMAL_ARRAY})));
    EXPECT_TRUE(has(Call("DrawElements", {GL_TRIANGLES, 3, GL_UNSIGNED_SHORT})));
    // Only the vertex and texture-coordinate bits remain after the draw.
    EXPECT_EQ(GetClientArrayMask(), (1u << kVertexCompVertex) | (1u << kVertexCompTexCoord0));

    // A repeated set-up enables nothing again; indices past the index data are refused.
    vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, missing);
    EXPECT_TRUE(gl.Named("EnableClientState").empty());
    gl.Clear();
    // A first index byte of 2 is index 1, and 1 + 3 indices run past the 3 stored, so the draw is
    // refused and logged.
    vbo->DrawVBO(channels, 2, 3, false, 1, 0, 3, missing);
    EXPECT_TRUE(log.Contains("lie outside the 3 indices"));
    EXPECT_TRUE(gl.Named("DrawElements").empty());

    // Same size again: the client copy stays, the buffer is refilled.
    gl.Clear();
    vbo->UpdateVertexData(data);
    EXPECT_EQ(gl.Take(), (GLCalls{Call("BindBuffer", {GL_ARRAY_BUFFER, 1}),
                                  Call("BufferData", {GL_ARRAY_BUFFER, 60, GL_STATIC_DRAW}),
                                  Call("BindBuffer", {GL_ARRAY_BUFFER, 0})}));
    device->DeleteVBO(vbo);
    // Buffer name 1 is the one the recorder handed out at the first upload.
    EXPECT_EQ(gl.Named("DeleteBuffers"), GLCalls{Call("DeleteBuffers", {1, 1})});
}

TEST_F(RecordedGeometry, VertexArrayObjectsAreKeptPerAssignment)
{
    GetGraphicsCaps().hasVertexArrayObject = true;
    TwoArrayMesh mesh = LowerLeftTriangle(255, 0, 0);
    VBO* vbo = device->CreateVBO();
    vbo->UpdateVertexData(mesh.Data()); // buffer 1
    vbo->UpdateIndexData(IndexBufferData{mesh.indices.data(), 3});
    const ChannelAssigns channels = PositionColor();
    gl.Clear();
    vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, 0);
    const GLCalls first = gl.Take();
    ASSERT_GE(first.size(), 4u);
    // The first draw unbinds any object, generates a name, which the recorder gives as 2 because
    // buffer 1 exists, binds it, sets up the arrays and unbinds again.
    EXPECT_EQ(first[0], Call("BindVertexArrayOES", {0}));
    EXPECT_EQ(first[1], Call("GenVertexArraysOES", {1}));
    EXPECT_EQ(first[2], Call("BindVertexArrayOES", {2}));
    EXPECT_EQ(first.back(), Call("BindVertexArrayOES", {0}));
    // The mask outside the object is what it was.
    EXPECT_EQ(GetClientArrayMask(), 0u);

    // The same assignment: one bind, no set-up.
    const UInt32 setups = GetVertexArraySetupCount();
    vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, 0);
    EXPECT_EQ(gl.Take(),
              (GLCalls{Call("BindVertexArrayOES", {2}), Call("DrawElements", {GL_TRIANGLES, 3, GL_UNSIGNED_SHORT}),
                       Call("BindVertexArrayOES", {0})}));
    // An unchanged set-up count shows the arrays were not specified again.
    EXPECT_EQ(GetVertexArraySetupCount(), setups);

    // Another assignment over the same channels gets its own object.
    ChannelAssigns colorAsCoordinates = channels;
    // Binding colour to a different component makes a different key, so a second object is made.
    colorAsCoordinates.Bind(kShaderChannelColor, kVertexCompTexCoord0);
    vbo->DrawVBO(colorAsCoordinates, 0, 3, false, 1, 0, 3, 0);
    EXPECT_EQ(static_cast<GLESVBO*>(vbo)->GetVertexArrayObjectCount(), 2u);
    // Not allowed by the assignment, or with emulated generation: no object.
    gl.Clear();
    ChannelAssigns noVAO = channels;
    // Clearing the assignment's flag forces the plain path for this draw only.
    noVAO.allowsVertexArrayObject = 0;
    vbo->DrawVBO(noVAO, 0, 3, false, 1, 0, 3, 0);
    EXPECT_TRUE(gl.Named("BindVertexArrayOES").empty());

    // New vertex data deletes the objects.
    gl.Clear();
    vbo->UpdateVertexData(mesh.Data());
    // Two objects are deleted: one for the first assignment and one for the recoloured one; the
    // noVAO draw made none.
    EXPECT_EQ(gl.Named("DeleteVertexArraysOES").size(), 2u);
    EXPECT_EQ(static_cast<GLESVBO*>(vbo)->GetVertexArrayObjectCount(), 0u);
    device->DeleteVBO(vbo);
}

TEST_F(RecordedGeometry, ClientMemoryModeAndLostBuffers)
{
    TwoArrayMesh mesh = LowerLeftTriangle(1, 2, 3);
    VBO* vbo = device->CreateVBO();
    vbo->SetVertexStreamMode(VBO::kStreamModeClientMemory);
    vbo->UpdateVertexData(mesh.Data());
    // In client-memory mode no GL buffer is generated.
    EXPECT_TRUE(gl.Named("GenBuffers").empty());
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    VertexBufferData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped));
    EXPECT_TRUE(vbo->IsMapped());
    // Interleaved: position then colour, 16 bytes a vertex.
    const UInt8* colorOfSecond = static_cast<const UInt8*>(mapped.channel[kShaderChannelColor]) + 16;
    EXPECT_EQ(colorOfSecond[2], 3);
    vbo->UnmapVertexStream();
    EXPECT_FALSE(vbo->IsMapped());
    device->DeleteVBO(vbo);

    // A buffer whose GL buffer is gone is lost until recreated.
    VBO* lost = device->CreateVBO();
    // A VBO with no vertex data yet has no GL buffer and reports itself lost; the upload creates
    // the buffer.
    EXPECT_TRUE(lost->IsVertexBufferLost());
    lost->UpdateVertexData(mesh.Data());
    EXPECT_FALSE(lost->IsVertexBufferLost());
    device->DeleteVBO(lost);

    // No GL buffer to be had: the vertices stay in client memory and still draw from there.
    GLESFunctions noBuffers = GLES();
    // The replacement hands back name 0 for every request, so every buffer creation fails.
    noBuffers.GenBuffers = [](GLsizei n, GLuint* names)
    {
        for (GLsizei i = 0; i < n; ++i)
            names[i] = 0;
    };
    // The previous table is kept so it can be restored at the end of the test.
    const GLESFunctions* previous = SetGLESFunctions(&noBuffers);
    VBO* clientOnly = device->CreateVBO();
    clientOnly->UpdateVertexData(mesh.Data());
    clientOnly->UpdateIndexData(IndexBufferData{mesh.indices.data(), 3});
    // With name 0 the buffer stays lost even after an upload.
    EXPECT_TRUE(clientOnly->IsVertexBufferLost());
    gl.Clear();
    clientOnly->DrawVBO(PositionColor(), 0, 3, false, 1, 0, 3, 0);
    // The only buffer bind is to 0, so the draw reads the vertices from client memory.
    EXPECT_EQ(gl.Named("BindBuffer"), GLCalls{Call("BindBuffer", {GL_ARRAY_BUFFER, 0})});
    EXPECT_EQ(gl.Named("DrawElements").size(), 1u);
    device->DeleteVBO(clientOnly);
    SetGLESFunctions(previous);
}

TEST_F(RecordedGeometry, UnitsTwoToSevenGetArraysWhenTheDeviceHasThem)
{
    std::vector<float> positions(9, 0.0F), uvs(6, 0.0F);
    void* channelData[kShaderChannelCount] = {positions.data(), nullptr, nullptr, uvs.data(), nullptr, nullptr};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Coordinates are bound to unit 5, which lies past the 2 units of the first pass and within
    // the 8 of the second.
    channels.Bind(kShaderChannelTexCoord0, static_cast<VertexComponent>(kVertexCompTexCoord0 + 5));
    const UInt32 available = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    for (int units : {2, 8})
    {
        GetGraphicsCaps().maxTexUnits = units;
        SetClientArrayMask(0);
        gl.Clear();
        SetupVertexArraysGLES(channels, channelData, 20, available, 0);
        const GLCalls calls = gl.Take();
        const bool unitFive =
            std::find(calls.begin(), calls.end(), Call("ClientActiveTexture", {GL_TEXTURE5})) != calls.end();
        // With 2 units the unit-5 array is skipped entirely: no ClientActiveTexture, no pointer
        // and no mask bit.
        EXPECT_EQ(unitFive, units == 8) << units;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("TexCoordPointer", {2, GL_FLOAT, 20})),
                  units == 8 ? 1 : 0);
        EXPECT_EQ((GetClientArrayMask() >> (kVertexCompTexCoord0 + 5)) & 1u, units == 8 ? 1u : 0u) << units;
    }
}
