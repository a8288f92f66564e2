#pragma once

#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class Texture;
namespace ShaderLab
{
class PropertySheet;
}
namespace Vezud
{
class Material;
}

// A GUI element showing a texture in its transform's rectangle (position and scale in viewport units) plus a
// pixel inset, tinted, with borders of the texture that keep their pixel size (nine cells). Main thread.
class GUITexture : public GUIElement
{
    DECLARE_OBJECT_CLASS(GUITexture, GUIElement, 131, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUITexture(MemoryLabel label, ObjectCreationMode mode);
    ~GUITexture() override;

    // Forgets the built-in GUI-texture material.
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;

    void Render(const Rectf& screenViewportRect) override;
    Rectf GetScreenRect(const Rectf& screenViewportRect) override;

    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int left, int right, int top, int bottom);
    // The sheet the element draws with; null until it has a texture.
    ShaderLab::PropertySheet* GetPropertySheet() const { return m_Sheet; }

private:
    void UpdatePropertySheet();

    int m_LeftBorder = 0;
    int m_RightBorder = 0;
    int m_TopBorder = 0;
    int m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5F, 0.5F, 0.5F, 0.5F};
    Rectf m_PixelInset;

    ShaderLab::PropertySheet* m_Sheet = nullptr;
    int m_CachedWidth = 0;
    int m_CachedHeight = 0;
    int m_CachedMipLimit = 0;
};

// One vertex of a GUI texture's quads, as the dynamic buffer lays out position, colour and first coordinate.
struct GUITextureVertex
{
    Vector3f position;
    ColorRGBA color;
    Vector2f uv;
};

// The quads of a textured rectangle, snapped to whole pixels: nine cells (16 vertices, 54 indices) with the
// borders, or in GUI space (y down) without borders one quad (4 and 6). Rows run from the texture's bottom edge;
// in GUI space it lands at the rectangle's bottom on screen. Returns the vertex count; indexCount is set.
int FillGUITextureMesh(const Rectf& screenRect, const Rectf& uv, int left, int right, int top, int bottom,
                       int textureWidth, int textureHeight, ColorRGBA color, bool guiSpace,
                       GUITextureVertex vertices[16], UInt16 indices[54], int& indexCount);

// The scale of a texture's coordinates that maps its data into its stored size at the current mip limit (the
// limit counts only for textures with mip maps), times its UV scale.
Vector2f ComputeGUITextureNPOTScale(const Texture& texture);

// Draws a textured, tinted rectangle in the immediate-mode GUI space (origin at the upper left, y down) of the
// current projection, borders kept at their pixel size, with the material given or the built-in GUI-texture one.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& uv, int left, int right, int top,
                    int bottom, ColorRGBA color, Vezud::Material* material = nullptr);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                    ColorRGBA color, Vezud::Material* material = nullptr);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA color, Vezud::Material* material = nullptr);
