#pragma once

#include <string>

#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class Font;
struct TextLayoutSettings;
namespace Vezud
{
class Material;
}

// A GUI element showing a text anchored at its transform's position in viewport units: pixel-exact at the
// font's own size (pixel correct), or scaled with the transform. Laid out anew at every draw and measure.
class GUIText : public GUIElement
{
    DECLARE_OBJECT_CLASS(GUIText, GUIElement, 132, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kMaxCodeUnits = 16382, // 4 vertices per code unit must fit 16-bit indices
    };

    GUIText(MemoryLabel label, ObjectCreationMode mode);

    void ResetToDefaults() override;
    void Render(const Rectf& screenViewportRect) override;
    Rectf GetScreenRect(const Rectf& screenViewportRect) override;

    void SetText(const std::string& text) { m_Text = text; }
    const std::string& GetText() const { return m_Text; }
    // The material in use: the element's, else its font's, else the default font's; null when there is none.
    Vezud::Material* GetMaterial();
    void SetMaterial(Vezud::Material* material);
    void SetFont(Font* font);
    Font* GetFont() const;
    void SetAnchor(SInt16 anchor) { m_Anchor = anchor; }
    void SetAlignment(SInt16 alignment) { m_Alignment = alignment; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetTabSize(float size) { m_TabSize = size; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }

    // The built-in "Arial.ttf", fetched on first need and kept; a fetch that fails is tried again next time.
    static Font* GetDefaultFont();
    // Forgets the kept default font (engine shutdown, tests).
    static void CleanupClass();

private:
    // Font and material after the fallbacks; false (both null) when the default font or its material is missing.
    bool ResolveFontAndMaterial(Font*& font, Vezud::Material*& material);
    void FillSettings(TextLayoutSettings& settings, Font* font);
    Vector3f GetPosition() const;
    Vector3f GetLossyScale() const;

    std::string m_Text;
    SInt16 m_Alignment = 0;
    SInt16 m_Anchor = 0;
    float m_LineSpacing = 1.0F;
    float m_TabSize = 4.0F;
    bool m_PixelCorrect = true;
    Vector2f m_PixelOffset{0.0F, 0.0F};
    int m_FontSize = 0;
    int m_FontStyle = 0;
    PPtr<Font> m_Font;
    PPtr<Vezud::Material> m_Material;
};
