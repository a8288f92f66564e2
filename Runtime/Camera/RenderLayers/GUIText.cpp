/*
 * Draws a text string as a GUI element. It resolves a font and material, falling back to a
 * process-wide builtin font fetched once. It fills layout settings from its fields, generates
 * vertices into a dynamic VBO chunk, and draws them with each shader pass. Pixel-correct text is
 * placed at snapped pixel positions, scaled by font units per pixel. Other text lives in a 0 to 1
 * viewport space, scaled by 0.05 times the transform's lossy scale. GetScreenRect works out the
 * rectangle from the layout bounds and the window size along the same two paths.
 */
#include "Runtime/Camera/RenderLayers/GUIText.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderLayers/GUIMatrices.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializationMetaFlags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_OBJECT_CLASS(GUIText)
IMPLEMENT_OBJECT_SERIALIZE(GUIText)

namespace
{
// The chunk is requested with only a position and one texture coordinate per vertex.
constexpr UInt32 kTextChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);

// Shared by every GUIText. An instance ID of zero means it has not been fetched yet.
PPtr<Font> s_DefaultFont;

float Snap(float value)
{
    // Rounds halves upward to whole pixels: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(value + 0.5F);
}

// 1 / the grid font's pixel scale: font units per pixel.
float PixelScaleOf(const Font& font)
{
    const float scale = font.GetGridPixelScale();
    // A zero scale would divide by zero, so it falls back to 1. A scale of 2 gives 0.5.
    return scale != 0.0F ? 1.0F / scale : 1.0F;
}
} // namespace

GUIText::GUIText(MemoryLabel label, ObjectCreationMode mode)
    : GUIElement(label, mode)
{
}

template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kScriptField);
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kScriptField);
    transfer.Transfer(m_Alignment, "m_Alignment", kScriptField);
    TRANSFER(m_PixelOffset);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_TabSize);
    TRANSFER(m_Font);
    TRANSFER(m_Material);
    TRANSFER(m_FontSize);
    TRANSFER(m_FontStyle);
    TRANSFER(m_PixelCorrect);
}

void GUIText::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Text.clear();
    m_Alignment = 0;
    m_Anchor = 0;
    m_LineSpacing = 1.0F;
    m_TabSize = 4.0F;
    m_PixelCorrect = true;
    m_PixelOffset = Vector2f(0.0F, 0.0F);
    // Size and style of zero mean no override; FillSettings only checks for non-zero values.
    m_FontSize = 0;
    m_FontStyle = 0;
    m_Font = PPtr<Font>();
    m_Material = PPtr<Vezud::Material>();
}

Font* GUIText::GetDefaultFont()
{
    return s_DefaultFont;
}

void GUIText::CleanupClass()
{
    // An empty reference lets the next resolve fetch the builtin font again.
    s_DefaultFont = PPtr<Font>();
}

void GUIText::SetMaterial(Vezud::Material* material)
{
    m_Material = PPtr<Vezud::Material>(material);
}

void GUIText::SetFont(Font* font)
{
    m_Font = PPtr<Font>(font);
}

Font* GUIText::GetFont() const
{
    return m_Font;
}

bool GUIText::ResolveFontAndMaterial(Font*& font, Vezud::Material*& material)
{
    font = m_Font;
    material = m_Material;
    // The text's own material wins; otherwise the font's default material is used.
    if (material == nullptr && font != nullptr)
        material = font->GetDefaultMaterialPPtr();
    // The builtin font is fetched only while something is still missing and no fetch has been
    // stored yet.
    if ((font == nullptr || material == nullptr) && s_DefaultFont.GetInstanceID() == 0)
    {
        Font* fetched = GetBuiltinResource<Font>("Arial.ttf");
        if (fetched == nullptr)
        {
            LogString("Couldn't load default font!");
            font = nullptr;
            material = nullptr;
            return false;
        }
        s_DefaultFont = PPtr<Font>(fetched);
        // The font is stored even when its material is missing, so later calls that need the
        // fallback material skip the fetch and return false.
        if (fetched->GetDefaultMaterialPPtr().Get() == nullptr)
        {
            LogString("Couldn't load default font material!");
            font = nullptr;
            material = nullptr;
            return false;
        }
    }
    // Font and material are each filled from the builtin font only where still null. So a text's
    // own font with no material draws with the builtin font's material.
    Font* fallback = s_DefaultFont;
    if (font == nullptr)
        font = fallback;
    if (material == nullptr && fallback != nullptr)
        material = fallback->GetDefaultMaterialPPtr();
    return font != nullptr && material != nullptr;
}

Vezud::Material* GUIText::GetMaterial()
{
    Font* font = nullptr;
    Vezud::Material* material = nullptr;
    ResolveFontAndMaterial(font, material);
    return material;
}

void GUIText::FillSettings(TextLayoutSettings& settings, Font* font)
{
    // Overrides on a non-dynamic font are cleared on the object itself, so the error is logged
    // only once until they are set again.
    if ((m_FontSize != 0 || m_FontStyle != 0) && !font->IsDynamic())
    {
        VEZUD_LOG_AT("Font size and style overrides are only supported for dynamic fonts.", LogMode::kError,
                     GetInstanceID());
        m_FontSize = 0;
        m_FontStyle = 0;
    }
    settings.font = font;
    TextLayout::SetText(settings, m_Text);
    // Past this many code units the 16-bit indices would wrap.
    if (settings.text.size() > size_t(kMaxCodeUnits))
        settings.text.resize(size_t(kMaxCodeUnits));
    settings.offsetZ = 0.0F;
    settings.alignment = m_Alignment;
    settings.anchor = m_Anchor;
    // Text that is not pixel-correct and uses a non-grid font is laid out at a tenth of the size.
    // Pixel-correct text or a grid font uses 1.
    settings.characterSize = !m_PixelCorrect && !font->IsGridFont() ? 0.1F : 1.0F;
    settings.lineSpacing = m_LineSpacing;
    // The tab size counts in the font's tab advances: a size of 4 gives four advances.
    settings.tabWidth = m_TabSize * font->GetTabAdvance();
    settings.pixelSnapping = m_PixelCorrect;
    settings.fontSize = m_FontSize;
    settings.fontStyle = m_FontStyle;
}

Vector3f GUIText::GetPosition() const
{
    const Vezud::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform =
        gameObject != nullptr ? const_cast<Vezud::GameObject*>(gameObject)->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Vector3f GUIText::GetLossyScale() const
{
    const Vezud::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform =
        gameObject != nullptr ? const_cast<Vezud::GameObject*>(gameObject)->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
}

Rectf GUIText::GetScreenRect(const Rectf& screenViewportRect)
{
    // Empty text, or no usable font and material, gives an empty rectangle.
    if (m_Text.empty())
        return Rectf();
    Font* font = nullptr;
    Vezud::Material* material = nullptr;
    if (!ResolveFontAndMaterial(font, material))
        return Rectf();
    TextLayoutSettings settings;
    FillSettings(settings, font);
    const AABB bounds = TextLayout::ComputeBounds(settings);
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    const Vector3f p = GetPosition();
    const RenderManager* manager = GetRenderManagerPtr();
    const Rectf screen = manager != nullptr ? manager->GetWindowSizeRect() : Rectf();
    if (m_PixelCorrect)
    {
        // The anchor is the pixel offset plus the position as a fraction of the window, snapped.
        // For example, x 0.5 in a 480-wide window with offset 3 gives 243.
        const float ax = Snap(m_PixelOffset.x + screen.width * p.x);
        const float ay = Snap(m_PixelOffset.y + screen.height * p.y);
        const float k = PixelScaleOf(*font);
        // The layout box centre c and half extents e are scaled by k and shifted by the anchor,
        // giving the left, the bottom, and the full width and height.
        return Rectf(ax + k * c.x - k * e.x, ay + k * c.y - k * e.y, 2.0F * k * e.x, 2.0F * k * e.y);
    }
    const Vector3f scale = GetLossyScale();
    // Outside pixel-correct mode, one layout unit is 0.05 of the viewport times the lossy scale,
    // the same scale Render uses.
    const float sx = 0.05F * scale.x, sy = 0.05F * scale.y;
    const Rectf& r = screenViewportRect;
    // The pixel offset becomes a viewport fraction through the camera rectangle's size; an offset
    // of 24 in a 240-wide rectangle adds 0.1. A zero-size rectangle drops the offset rather than
    // divide by zero.
    const float cx = p.x + (r.width != 0.0F ? m_PixelOffset.x / r.width : 0.0F) + c.x * sx;
    const float cy = p.y + (r.height != 0.0F ? m_PixelOffset.y / r.height : 0.0F) + c.y * sy;
    // The box in viewport fractions is multiplied out to window pixels.
    return Rectf((cx - e.x * sx) * screen.width, (cy - e.y * sy) * screen.height, 2.0F * e.x * sx * screen.width,
                 2.0F * e.y * sy * screen.height);
}

void GUIText::Render(const Rectf& screenViewportRect)
{
    if (m_Text.empty())
        return;
    Font* font = nullptr;
    Vezud::Material* material = nullptr;
    GfxDevice* device = GfxDeviceInstance();
    const Rectf& r = screenViewportRect;
    // A camera rectangle without area shows nothing (and would divide by zero).
    if (!ResolveFontAndMaterial(font, material) || device == nullptr || !(r.width > 0.0F && r.height > 0.0F))
        return;
    Shader* shader = material->GetShader();
    TextLayoutSettings settings;
    FillSettings(settings, font);
    TextLayout::PrepareFont(settings);

    const UInt32 units = UInt32(settings.text.size());
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    // Four vertices and six indices are reserved per code unit, room for a two-triangle quad each.
    // Empty text or a failed chunk request draws nothing.
    if (units == 0 || !vbo.GetChunk(kTextChannels, 4 * units, 6 * units, DynamicVBO::kDrawIndexedTriangles,
                                    &vertexMemory, &indexMemory))
        return;
    int vertexCount = 0, indexCount = 0;
    TextLayout::Generate(settings, static_cast<TextLayoutVertex*>(vertexMemory), static_cast<UInt16*>(indexMemory),
                         vertexCount, indexCount);
    // The chunk is released with the counts Generate wrote, not the reserved ones.
    vbo.ReleaseChunk(UInt32(vertexCount), UInt32(indexCount));

    // Taken before any matrix change, so the device's projection, view and world matrices are
    // restored on every return after this point.
    GUIDeviceMatrixScope matrices(*device);
    const Vector3f p = GetPosition();
    Matrix4x4f view, scale;
    if (m_PixelCorrect)
    {
        // Projects the camera rectangle's size in pixels with the origin at its lower left. The
        // identity view it loads is replaced below by the snapped anchor translation and the font
        // scale.
        LoadGUIPixelMatrix(*device, Rectf(0.0F, 0.0F, r.width, r.height));
        const float k = PixelScaleOf(*font);
        view.SetTranslate(Vector3f(Snap(m_PixelOffset.x + p.x * r.width), Snap(m_PixelOffset.y + p.y * r.height), 0));
        scale.SetScale(Vector3f(k, k, 1.0F));
    }
    else
    {
        Matrix4x4f projection;
        // Both axes span 0 to 1, so the transform position acts as a viewport fraction. The pixel
        // offset is divided by the rectangle size, which was checked to be positive above.
        projection.SetOrtho(0.0F, 1.0F, 0.0F, 1.0F, -1.0F, 100.0F);
        device->SetProjectionMatrix(projection);
        const Vector3f lossy = GetLossyScale();
        view.SetTranslate(Vector3f(p.x + m_PixelOffset.x / r.width, p.y + m_PixelOffset.y / r.height, 0));
        scale.SetScale(Vector3f(0.05F * lossy.x, 0.05F * lossy.y, 1.0F));
    }
    // The view becomes translate times scale, so layout units are scaled before being moved to the
    // anchor.
    view *= scale;
    device->SetViewMatrix(view);
    // Without a shader no passes are drawn. A pass the material cannot set gives no channel
    // assignment and is skipped. Each drawn pass submits indexCount / 3 triangles from the same
    // chunk.
    const int passes = shader != nullptr ? shader->GetPassCount() : 0;
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material->SetPassWithShader(pass, shader, 0))
            vbo.DrawChunk(*channels, UInt32(indexCount / 3));
}
