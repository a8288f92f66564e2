/*
 * Draws textured GUI rectangles for the GUITexture component and for the immediate-mode
 * DrawGUITexture calls. Both paths build snapped quads with FillGUITextureMesh, copy them into a
 * dynamic-buffer chunk through FillChunk, and draw that chunk once per shader pass. The component
 * takes its rectangle from its transform's position and scale in viewport units plus a pixel
 * inset. It keeps a property sheet made from the shared built-in material's shader, and that sheet
 * is rebuilt when the texture, colour, size or mip limit changes. The shared material is made
 * lazily in s_Material and dropped by CleanupClass.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <algorithm>
#include <cmath>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderLayers/GUIMatrices.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializationMetaFlags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_OBJECT_CLASS(GUITexture)
IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

namespace
{
constexpr int kHideAndDontSave = 13;
// Vertex, colour and first coordinate channels, the three fields of GUITextureVertex.
constexpr UInt32 kGUITextureChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// The built-in GUI-texture material, made on first need; its shader is the material's.
PPtr<Vezud::Material> s_Material;

// When the shader is missing, nothing is cached and null is returned, so the next call tries the
// lookup again.
Vezud::Material* GetGUITextureMaterial()
{
    Vezud::Material* material = s_Material;
    if (material == nullptr)
    {
        Shader* shader = GetBuiltinResource<Shader>("Internal-GUITexture.shader");
        if (shader == nullptr)
            return nullptr;
        material = Vezud::Material::CreateFromShader(shader, kHideAndDontSave);
        s_Material = PPtr<Vezud::Material>(material);
    }
    return material;
}

Shader* GetGUITextureShader()
{
    Vezud::Material* material = GetGUITextureMaterial();
    return material != nullptr ? material->GetShader() : nullptr;
}

// Looked up at each use: an ordinary name gets a new ID with every engine start.
int MainTexID()
{
    return ShaderLab::PropertyNameToID("_MainTex");
}

// Clearing the lowest set bit leaves zero only for 0 and powers of two: 64 & 63 is 0, while 100 &
// 99 is 96. Negative values give false.
bool IsPowerOfTwoOrZero(int value)
{
    return value >= 0 && (value & (value - 1)) == 0;
}

// Rounds halves upwards: 10.4 gives 10, 70.8 gives 71, and -0.5 gives 0.
float Snap(float value)
{
    return std::floor(value + 0.5F);
}

int MipLimitOf(const Texture& texture)
{
    // Clamped so the right shifts in ComputeGUITextureNPOTScale stay within an int's width.
    return texture.HasMipChain() ? std::clamp(GetGlobalTextureMipLimit(), 0, 30) : 0;
}

// The texture's coordinates scaled to its stored size when its data is not a power of two, else its UV scale.
void SetMainTextureScale(ShaderLab::PropertySheet& sheet, const Texture& texture, int width, int height,
                         bool unscaledAsUVScale)
{
    // The width and height come from the caller: the element passes its cached size, while
    // DrawGUITexture passes the texture's current size.
    if (texture.GetTextureDimension() == 2 && (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height)))
    {
        const Vector2f scale = ComputeGUITextureNPOTScale(texture);
        sheet.SetTextureScale(MainTexID(), scale.x, scale.y);
    }
    else if (unscaledAsUVScale)
        sheet.SetTextureScale(MainTexID(), texture.GetUVScaleX(), texture.GetUVScaleY());
    else
        sheet.SetTextureScale(MainTexID(), 1.0F, 1.0F);
    // Resets any offset left on the sheet, which matters for a material shared between draws.
    sheet.SetTextureOffset(MainTexID(), 0.0F, 0.0F);
}

// Fills a dynamic-buffer chunk with the rectangle's quads; false (nothing to draw) without room.
bool FillChunk(DynamicVBO& vbo, const Rectf& rect, const Rectf& uv, int left, int right, int top, int bottom,
               const Texture& texture, ColorRGBA color, bool guiSpace, int& triangles)
{
    // Sized for the nine-cell case, the largest mesh FillGUITextureMesh builds.
    GUITextureVertex vertices[16];
    UInt16 indices[54];
    int indexCount = 0;
    const int vertexCount =
        FillGUITextureMesh(rect, uv, left, right, top, bottom, texture.GetImageWidth(), texture.GetImageHeight(), color,
                           guiSpace, vertices, indices, indexCount);
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    // With no chunk available, nothing is copied or released and the caller skips drawing.
    if (!vbo.GetChunk(kGUITextureChannels, UInt32(vertexCount), UInt32(indexCount), DynamicVBO::kDrawIndexedTriangles,
                      &vertexMemory, &indexMemory))
        return false;
    std::copy(vertices, vertices + vertexCount, static_cast<GUITextureVertex*>(vertexMemory));
    std::copy(indices, indices + indexCount, static_cast<UInt16*>(indexMemory));
    vbo.ReleaseChunk(UInt32(vertexCount), UInt32(indexCount));
    // Gives 2 triangles for one quad and 18 for nine cells.
    triangles = indexCount / 3;
    return true;
}
} // namespace

// The cached size starts at 0, so the first Render with a texture that has pixels sees a mismatch
// and rebuilds the sheet.
GUITexture::GUITexture(MemoryLabel label, ObjectCreationMode mode)
    : GUIElement(label, mode)
    , m_CachedMipLimit(GetGlobalTextureMipLimit())
{
}

GUITexture::~GUITexture()
{
    // The sheet is owned by the element and released exactly once here or on rebuild.
    if (m_Sheet != nullptr)
        m_Sheet->Release();
}

void GUITexture::CleanupClass()
{
    // Only drops the reference; the next use creates a new material.
    s_Material = PPtr<Vezud::Material>();
}

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kScriptField);
    transfer.Transfer(m_Color, "m_Color", kScriptField);
    TRANSFER(m_PixelInset);
    TRANSFER(m_LeftBorder);
    TRANSFER(m_RightBorder);
    TRANSFER(m_TopBorder);
    TRANSFER(m_BottomBorder);
}

void GUITexture::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_Texture = PPtr<Texture>();
    m_Color = ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F);
    m_PixelInset = Rectf();
}

void GUITexture::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // The cached size is not refreshed here, so Render's comparison catches any difference and
    // rebuilds the sheet again.
    UpdatePropertySheet();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    // These are the values Render compares against to decide whether the sheet's texture scale is
    // stale.
    m_CachedWidth = texture != nullptr ? texture->GetImageWidth() : 0;
    m_CachedHeight = texture != nullptr ? texture->GetImageHeight() : 0;
    m_CachedMipLimit = texture != nullptr ? MipLimitOf(*texture) : 0;
    UpdatePropertySheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdatePropertySheet();
}

// Borders only shape the mesh, so the sheet is left alone.
void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

// Without a texture or shader the old sheet, possibly null, is kept. Otherwise a fresh sheet
// replaces it, with a scale of 1 for power-of-two data.
void GUITexture::UpdatePropertySheet()
{
    Texture* texture = m_Texture;
    Shader* shader = texture != nullptr ? GetGUITextureShader() : nullptr;
    if (shader == nullptr)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = shader->MakeProperties();
    m_Sheet->SetTexture(MainTexID(), texture);
    SetMainTextureScale(*m_Sheet, *texture, m_CachedWidth, m_CachedHeight, false);
}

// With position 0.5, scale (0.5, 0.25), a 480 x 320 viewport and inset (-32, -32, 64, 64), x is
// -32 + 0.25 * 480 = 88 and right is 32 + 0.75 * 480 = 392, giving a width of 304. Without a
// transform the element sits at the origin with unit scale.
Rectf GUITexture::GetScreenRect(const Rectf& screenViewportRect)
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    const Rectf& r = screenViewportRect;
    const float x = m_PixelInset.x + (p.x - 0.5F * s.x) * r.width;
    const float right = m_PixelInset.x + m_PixelInset.width + (p.x + 0.5F * s.x) * r.width;
    const float y = m_PixelInset.y + (p.y - 0.5F * s.y) * r.height;
    const float top = m_PixelInset.y + m_PixelInset.height + (p.y + 0.5F * s.y) * r.height;
    return Rectf(x, y, right - x, top - y);
}

void GUITexture::Render(const Rectf& screenViewportRect)
{
    Texture* texture = m_Texture;
    GfxDevice* device = GfxDeviceInstance();
    if (texture == nullptr || device == nullptr)
        return;
    const int width = texture->GetImageWidth();
    const int height = texture->GetImageHeight();
    const int mipLimit = MipLimitOf(*texture);
    // A change of texture size or global mip limit alters the NPOT scale, so the sheet is rebuilt.
    if (width != m_CachedWidth || height != m_CachedHeight || mipLimit != m_CachedMipLimit)
    {
        m_CachedWidth = width;
        m_CachedHeight = height;
        m_CachedMipLimit = mipLimit;
        UpdatePropertySheet();
    }
    Shader* shader = GetGUITextureShader();
    if (shader == nullptr || m_Sheet == nullptr)
        return;

    // The scope restores the device matrices when Render returns. The pixel matrix spans the
    // viewport's size with its origin at 0.
    GUIDeviceMatrixScope matrices(*device);
    LoadGUIPixelMatrix(*device, Rectf(0, 0, screenViewportRect.width, screenViewportRect.height));
    int triangles = 0;
    DynamicVBO& vbo = device->GetDynamicVBO();
    // Uses the y-up mesh, so nine cells are built even without borders, and the full coordinate
    // range.
    if (!FillChunk(vbo, GetScreenRect(screenViewportRect), Rectf(0, 0, 1, 1), m_LeftBorder, m_RightBorder, m_TopBorder,
                   m_BottomBorder, *texture, ColorRGBAToColor32(m_Color), false, triangles))
        return;
    const int passes = shader->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = shader->SetPass(0, pass, m_Sheet))
            vbo.DrawChunk(*channels, UInt32(triangles));
}

int FillGUITextureMesh(const Rectf& screenRect, const Rectf& uv, int left, int right, int top, int bottom,
                       int textureWidth, int textureHeight, ColorRGBA color, bool guiSpace,
                       GUITextureVertex vertices[16], UInt16 indices[54], int& indexCount)
{
    const float x0 = Snap(screenRect.x), x1 = Snap(screenRect.x + screenRect.width);
    const float y0 = Snap(screenRect.y), y1 = Snap(screenRect.y + screenRect.height);
    // Only the GUI-space path takes this single-quad shortcut.
    if (guiSpace && left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        const float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
        vertices[0] = {Vector3f(x0, y1, 0), color, Vector2f(u0, v0)};
        vertices[1] = {Vector3f(x1, y1, 0), color, Vector2f(u1, v0)};
        vertices[2] = {Vector3f(x0, y0, 0), color, Vector2f(u0, v1)};
        vertices[3] = {Vector3f(x1, y0, 0), color, Vector2f(u1, v1)};
        // The two triangles 0-2-1 and 1-2-3 cover the quad.
        const UInt16 quad[6] = {0, 2, 1, 1, 2, 3};
        std::copy(quad, quad + 6, indices);
        indexCount = 6;
        return 4;
    }
    // A texture without pixels gives its borders no extent in coordinates.
    const float du = textureWidth > 0 ? 1.0F / float(textureWidth) : 0.0F;
    const float dv = textureHeight > 0 ? 1.0F / float(textureHeight) : 0.0F;
    // For x 10.4, width 99.9, left 8 and right 4, the columns are 10, 18, 106 and 110. Borders
    // wider than the rectangle cross and invert the middle column.
    const float xs[4] = {x0, x0 + float(left), x1 - float(right), x1};
    // For a 64-pixel-wide texture, these are 0, 8/64 = 0.125, 1 - 4/64 and 1.
    const float us[4] = {uv.x, uv.x + float(left) * du, uv.x + uv.width - float(right) * du, uv.x + uv.width};
    float rows[4];
    // Row 0 is the texture's bottom edge: in GUI space it is placed at y1, the lower edge on
    // screen, so with y1 71 and bottom 16, row 1 is at 55.
    if (guiSpace)
    {
        rows[0] = y1;
        rows[1] = y1 - float(bottom);
        rows[2] = y0 + float(top);
        rows[3] = y0;
    }
    else
    {
        rows[0] = y0;
        rows[1] = y0 + float(bottom);
        rows[2] = y1 - float(top);
        rows[3] = y1;
    }
    // Coordinates rise with the rows, starting from the texture's bottom border.
    const float vs[4] = {uv.y, uv.y + float(bottom) * dv, uv.y + uv.height - float(top) * dv, uv.y + uv.height};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[4 * row + column] = {Vector3f(xs[column], rows[row], 0), color, Vector2f(us[column], vs[row])};
    int n = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const UInt16 v = UInt16(4 * row + column);
            // Each cell joins its corner v with the vertex above it (v + 4) and the one beside it
            // (v + 1). The last cell, at v = 10, is 10, 14, 11, 11, 14, 15, leaving n at 54.
            const UInt16 cell[6] = {v, UInt16(v + 4), UInt16(v + 1), UInt16(v + 1), UInt16(v + 4), UInt16(v + 5)};
            std::copy(cell, cell + 6, indices + n);
            n += 6;
        }
    indexCount = n;
    return 16;
}

Vector2f ComputeGUITextureNPOTScale(const Texture& texture)
{
    const int limit = MipLimitOf(texture);
    // For data of 100 x 60 stored as 128 x 64 and no limit, the scale is 0.78125 x 0.9375. With a
    // limit of 1 on a mipped texture it is 50/64 x 30/32.
    const int w = std::max(texture.GetImageWidth(), 0) >> limit, h = std::max(texture.GetImageHeight(), 0) >> limit;
    const int storedW = std::max(texture.GetGLWidth(), 0) >> limit;
    const int storedH = std::max(texture.GetGLHeight(), 0) >> limit;
    // A stored size of 0 falls back to a scale of 1, avoiding a division by zero.
    const float sx = storedW > 0 ? float(w) / float(storedW) : 1.0F;
    const float sy = storedH > 0 ? float(h) / float(storedH) : 1.0F;
    return Vector2f(sx * texture.GetUVScaleX(), sy * texture.GetUVScaleY());
}

// The chunk is filled before the material is touched. The texture and scale are then written into
// the material's own sheet, so the given or built-in material keeps them after the call.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& uv, int left, int right, int top,
                    int bottom, ColorRGBA color, Vezud::Material* material)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = GetGUITextureMaterial();
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr || material == nullptr)
        return;
    int triangles = 0;
    DynamicVBO& vbo = device->GetDynamicVBO();
    if (!FillChunk(vbo, screenRect, uv, left, right, top, bottom, *texture, color, true, triangles))
        return;
    // The material's properties are built on demand before its sheet is written.
    if (!material->HasBuiltProperties())
        material->BuildProperties();
    material->MarkDirty();
    ShaderLab::PropertySheet& sheet = material->GetProperties();
    sheet.SetTexture(MainTexID(), texture);
    SetMainTextureScale(sheet, *texture, texture->GetImageWidth(), texture->GetImageHeight(), true);
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            vbo.DrawChunk(*channels, UInt32(triangles));
}

// Uses the whole texture, coordinates 0 to 1.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                    ColorRGBA color, Vezud::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}

// Uses the whole texture with no borders, which takes the single-quad path.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA color, Vezud::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}
