// The device's geometry: vertex buffers, the streamed buffer and immediate mode.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Utilities/LogAssert.h"

// Fills the quad index table once, so that ImmediateEnd can draw any run of whole quads as indexed
// triangles without rebuilding indices on each call.
ImmediateModeGLES::ImmediateModeGLES()
{
    FillQuadIndices(quadIndices, kQuadCount);
}

VBO* GfxDevice::CreateVBO()
{
    // Each new VBO is linked into m_VBOList; DeleteVBO unlinks it before freeing, so the list
    // holds no freed node.
    GLESVBO* vbo = VEZUD_NEW(GLESVBO, kMemVertexData)();
    m_VBOList.PushBack(*vbo);
    return vbo;
}

void GfxDevice::DeleteVBO(VBO* vbo)
{
    // A null VBO is ignored.
    if (vbo == nullptr)
        return;
    vbo->RemoveFromList();
    VezudDelete(vbo, kMemVertexData);
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    // The streamed buffer is created on first request and reused by every later call.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = VEZUD_NEW(DynamicGLESVBO, kMemDynamicGeometry)();
    return *m_DynamicVBO;
}

void GfxDevice::DisableVertexArrays()
{
    const GLESFunctions& gl = GLES();
    // The vertex array object is unbound only when the caps report support and the entry point is
    // loaded, so the client-state disables below act on the default state.
    if (GetGraphicsCaps().hasVertexArrayObject && gl.BindVertexArrayOES)
        gl.BindVertexArrayOES(0);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_NORMAL_ARRAY);
    for (int unit = 0; unit < GetTextureUnitCountGLES(); ++unit)
    {
        gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    SetClientArrayMask(0);
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType type)
{
    ImmediateModeGLES& im = m_State->immediate;
    im.mode = type;
    // Vertices left over from an earlier batch are dropped, while the current texcoords stay as
    // they were.
    im.vertices.clear();
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeGLES& im = m_State->immediate;
    const size_t count = im.vertices.size();
    // Long lists are drawn on the way, at a whole number of primitives.
    if (count > 251 && count % (im.mode == kPrimitiveTriangles ? 3 : 4) == 0)
    {
        // With triangles the list is flushed once it holds 252 vertices (84 triangles); every
        // other mode uses groups of 4, so 252 vertices make 63 quads. The incoming vertex then
        // opens the new batch in the same mode.
        const int mode = im.mode;
        ImmediateEnd();
        ImmediateBegin(static_cast<GfxPrimitiveType>(mode));
    }
    // Texcoords set earlier persist into each following vertex, and the colour is taken again at
    // each call.
    im.current.vertex = Vector3f(x, y, z);
    im.current.color = m_State->immediateColor;
    im.vertices.push_back(im.current);
}

void GfxDevice::ImmediateTexCoord(int unit, float u, float v)
{
    // Only units 0 to 7 are accepted; any other unit is logged and the call does nothing.
    if (unit < 0 || unit > 7)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_State->immediate.current.texCoords[unit] = Vector2f(u, v);
}

void GfxDevice::ImmediateTexCoordAll(float u, float v)
{
    for (Vector2f& texCoord : m_State->immediate.current.texCoords)
        texCoord = Vector2f(u, v);
}

void GfxDevice::ImmediateEnd()
{
    ImmediateModeGLES& im = m_State->immediate;
    if (im.vertices.empty())
        return;
    const GLESFunctions& gl = GLES();
    const GLsizei stride = sizeof(ImmediateVertexGLES);
    const ImmediateVertexGLES* first = im.vertices.data();
    // With no buffer bound, the pointers below are addresses in client memory inside im.vertices,
    // interleaved with the whole vertex as stride.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, stride, &first->vertex);
    gl.EnableClientState(GL_NORMAL_ARRAY);
    gl.NormalPointer(GL_FLOAT, stride, &first->normal);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, stride, &first->color);
    for (int unit = 0; unit < GetTextureUnitCountGLES(); ++unit)
    {
        gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(2, GL_FLOAT, stride, &first->texCoords[unit]);
    }
    ApplyTextureMatrices();

    const int n = static_cast<int>(im.vertices.size());
    const UInt64 start = GetDrawTicks();
    // The value -1 marks a mode with no case, which draws nothing and adds no stats.
    int triangles = -1;
    switch (im.mode)
    {
    case kPrimitiveTriangles:
        gl.DrawArrays(GL_TRIANGLES, 0, n);
        triangles = n / 3;
        break;
    case kPrimitiveTriangleStrip:
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, n);
        // A strip of n vertices makes n - 2 triangles, so 5 vertices give 3.
        triangles = n >= 2 ? n - 2 : 0;
        break;
    case kPrimitiveQuads:
        // Whole quads only: a partial quad's indices would name vertices past the list.
        gl.DrawElements(GL_TRIANGLES, (n / 4) * 6, GL_UNSIGNED_SHORT, im.quadIndices);
        triangles = (n / 4) * 2;
        break;
    case kPrimitiveLines:
        gl.DrawArrays(GL_LINES, 0, n);
        triangles = n / 2;
        break;
    default:
        break;
    }
    if (triangles >= 0)
        m_Stats.AddDrawCall(triangles, n, triangles, GetDrawTicks() - start);
    // The arrays are disabled before the list is cleared, so no array pointer is left aimed at the
    // vector's old storage.
    DisableVertexArrays();
    im.vertices.clear();
}
