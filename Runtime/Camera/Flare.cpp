/*
 * A lens flare: a texture divided into images by a layout, and elements that are each drawn as one
 * quad of one image. Render takes room for every element from the device's dynamic vertex buffer,
 * WriteVertices fills four vertices per element, and the chunk is released and drawn as quads.
 * m_HalfTexel insets image edges; -1 marks it as not yet measured, and loading or a new texture
 * resets it.
 */
#include "Runtime/Camera/Flare.h"

#include <cmath>

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"

IMPLEMENT_OBJECT_CLASS(Flare)

namespace
{
// Position, colour and first texture coordinate, the three fields each vertex is written with.
constexpr UInt32 kFlareChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
} // namespace

template <class TransferFunction> void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", kScriptField);
    transfer.Transfer(m_Position, "m_Position", kScriptField);
    transfer.Transfer(m_Size, "m_Size", kScriptField);
    transfer.Transfer(m_Color, "m_Color", kScriptField);
    TRANSFER(m_UseLightColor);
    TRANSFER(m_Rotate);
    TRANSFER(m_Zoom);
    TRANSFER(m_Fade);
}

Flare::Flare(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_TextureLayout(0)
    , m_Elements(1)
    , m_UseFog(true)
    , m_HalfTexel(-1.0f, -1.0f)
{
}

Flare::~Flare() = default;

template <class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", kScriptField);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", kScriptField);
    transfer.Transfer(m_Elements, "m_Elements", kScriptField);
    TRANSFER(m_UseFog);
}
IMPLEMENT_OBJECT_SERIALIZE(Flare)

void Flare::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    m_HalfTexel = Vector2f(-1.0f, -1.0f);
}

void Flare::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Elements.assign(1, FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::SetTexture(PPtr<Texture> texture)
{
    m_FlareTexture = texture;
    m_HalfTexel = Vector2f(-1.0f, -1.0f);
}

// Layout 0 puts image 0 in the lower half and a 2×2 grid above it: image 3 (column 0, row 1) spans
// u 0 to 0.5 and v 0.75 to 1. Layout 1 puts three images on the left and 2×4 cells on the right:
// image 5 spans u 0.5 to 0.75 and v 0.625 to 0.75.
FlareImageRect Flare::GetImageRect(int layout, UInt32 image, float hx, float hy)
{
    const long long k = image;
    if (layout == 0)
    {
        if (k == 0)
            return {hx, 1.0f - hx, hy, 0.5f - hy};
        const long long i = k - 1, col = i % 2, row = i / 2;
        return {col / 2.0f + hx, (col + 1) / 2.0f - hx, 0.5f + row / 4.0f + hy, 0.5f + (row + 1) / 4.0f - hy};
    }
    if (layout == 1)
    {
        // The large and medium images keep their lower edges without the inset.
        if (k == 0)
            return {0.0f, 1.0f - hx, 0.0f, 0.5f - hy};
        if (k == 1)
            return {0.0f, 0.5f - hx, 0.5f, 0.75f - hy};
        if (k == 2)
            return {0.0f, 0.5f - hx, 0.75f, 1.0f - hy};
        const long long i = k - 3, col = i % 2, row = i / 2;
        return {0.5f + col / 4.0f + hx, 0.5f + (col + 1) / 4.0f - hx, 0.5f + row / 8.0f + hy,
                0.5f + (row + 1) / 8.0f - hy};
    }
    // Negative layouts and images outside the grid give rectangles outside the texture.
    const long long n = (long long)layout - 1;
    const long long col = k % n, row = k / n;
    const float fn = float(n);
    return {col / fn + hx, (col + 1) / fn - hx, row / fn + hy, (row + 1) / fn - hy};
}

int Flare::WriteVertices(const Vector3f& position, float brightness, const ColorRGBAf& slotColor, FlareVertex* out)
{
    // Measured once per texture; without a texture the inset is 0.
    if (m_HalfTexel.x == -1.0f)
    {
        const Texture* texture = m_FlareTexture;
        m_HalfTexel = texture != nullptr ? Vector2f(0.5f * texture->GetTexelSizeX(), 0.5f * texture->GetTexelSizeY())
                                         : Vector2f(0.0f, 0.0f);
    }
    const float x = position.x, y = position.y, z = position.z;
    Vector2f d(1.0f, 0.0f);
    const float lengthSq = x * x + y * y;
    // The screen direction from the view axis to the light; a light almost on the axis falls back
    // to (1, 0).
    if (lengthSq > 0.00001f)
    {
        const float length = std::sqrt(lengthSq);
        d = Vector2f(x / length, y / length);
    }
    float b = brightness;
    // Fog at the light's depth dims it: a fog factor of 0.25 leaves 75% of the brightness.
    if (m_UseFog)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            b *= 1.0f - settings->CalcFogFactor(z);

    int written = 0;
    for (const FlareElement& element : m_Elements)
    {
        const FlareImageRect r = GetImageRect(m_TextureLayout, element.m_ImageIndex, m_HalfTexel.x, m_HalfTexel.y);
        // The half-size grows with depth, as size × z × 0.01, for example size 10 at z 5 gives
        // 0.5; zooming elements are also scaled by brightness.
        const float s = element.m_Size * z * (element.m_Zoom ? b * 0.01f : 0.01f);
        // A rotated quad turns a diagonal toward the light, at 1.4 s, near the unrotated square's
        // s√2. A position of 0.5 takes a light at (4, 2) to (2, 1).
        const Vector2f a = element.m_Rotate ? Vector2f(1.4f * s * d.x, 1.4f * s * d.y) : Vector2f(s, s);
        // Toward the view axis at the same depth.
        const Vector3f c(x + element.m_Position * (0.0f - x), y + element.m_Position * (0.0f - y), z);
        ColorRGBAf color;
        // Without the light's colour, the element always dims with brightness; tinted by the slot
        // colour, it dims only when m_Fade is set.
        if (!element.m_UseLightColor)
            color = element.m_Color * b;
        else
        {
            const ColorRGBAf& e = element.m_Color;
            color = ColorRGBAf(e.r * slotColor.r, e.g * slotColor.g, e.b * slotColor.b, e.a * slotColor.a);
            if (element.m_Fade)
                color = color * b;
        }
        const ColorRGBA c32 = ColorRGBAToColor32(color);
        // Each element fills the next four vertices, with texture v flipped to 1 - v.
        FlareVertex* v = out + written * kVerticesPerElement;
        v[0] = {Vector3f(c.x - a.x, c.y - a.y, c.z), c32, Vector2f(r.uHi, 1.0f - r.vLo)};
        v[1] = {Vector3f(c.x + a.y, c.y - a.x, c.z), c32, Vector2f(r.uLo, 1.0f - r.vLo)};
        v[2] = {Vector3f(c.x + a.x, c.y + a.y, c.z), c32, Vector2f(r.uLo, 1.0f - r.vHi)};
        v[3] = {Vector3f(c.x - a.y, c.y + a.x, c.z), c32, Vector2f(r.uHi, 1.0f - r.vHi)};
        ++written;
    }
    return written;
}

void Flare::Render(const Vector3f& position, float brightness, const ColorRGBAf& slotColor,
                   const ChannelAssigns& channels)
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr || m_Elements.empty())
        return;
    DynamicVBO& vbo = device->GetDynamicVBO();
    const UInt32 vertexCount = UInt32(m_Elements.size()) * kVerticesPerElement;
    void* vertices = nullptr;
    if (!vbo.GetChunk(kFlareChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
        return;
    const int written = WriteVertices(position, brightness, slotColor, static_cast<FlareVertex*>(vertices));
    // Releases only the vertices written and draws two per element.
    vbo.ReleaseChunk(UInt32(written) * kVerticesPerElement, 0);
    vbo.DrawChunk(channels, UInt32(written) * 2);
}
