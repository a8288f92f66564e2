#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

struct ChannelAssigns;
class Texture;

// One image of a flare, placed along the line from the light through the screen centre.
struct FlareElement
{
    UInt32 m_ImageIndex = 0;
    // 0 at the light, 1 at the screen centre.
    float m_Position = 0.0f;
    float m_Size = 0.5f;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    bool m_UseLightColor = true;
    // The quad's diagonal follows the line from the centre to the light.
    bool m_Rotate = false;
    // The size grows with the brightness.
    bool m_Zoom = true;
    // Light-coloured elements fade with the brightness.
    bool m_Fade = true;

    DECLARE_SERIALIZE_TYPE(FlareElement)
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A flare element's vertex: view-space position, colour and first texture coordinate.
struct FlareVertex
{
    Vector3f position;
    ColorRGBA color;
    Vector2f uv;
};

// The part of the flare texture an image occupies, before the v flip.
struct FlareImageRect
{
    float uLo, uHi, vLo, vHi;
};

// A lens-flare asset: elements cut from one texture by its layout, drawn as camera-facing quads.
class Flare : public NamedObject
{
    DECLARE_OBJECT_CLASS(Flare, NamedObject, 121, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<FlareElement> Elements;
    static constexpr int kVerticesPerElement = 4;

    Flare(MemoryLabel label, ObjectCreationMode mode);
    ~Flare() override;

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;

    // Layouts 0 and 1 hold one large image and smaller ones, 2 and up square grids of (layout - 1)^2 images; (hx,
    // hy) is half a texel, by which the images are inset.
    static FlareImageRect GetImageRect(int layout, UInt32 image, float hx, float hy);

    // The elements' quads for a flare at a view-space position with a brightness and the slot's colour, fog
    // applied; four vertices an element, returns how many elements were written.
    int WriteVertices(const Vector3f& position, float brightness, const ColorRGBAf& slotColor, FlareVertex* out);
    // Draws the elements as one chunk of the device's streamed-geometry buffer.
    void Render(const Vector3f& position, float brightness, const ColorRGBAf& slotColor,
                const ChannelAssigns& channels);

    PPtr<Texture> GetTexture() const { return m_FlareTexture; }
    void SetTexture(PPtr<Texture> texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    const Elements& GetElements() const { return m_Elements; }
    void SetElements(const Elements& elements) { m_Elements = elements; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }

private:
    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout;
    Elements m_Elements;
    bool m_UseFog;
    // Half a texel of the texture; -1 until the next draw reads it.
    Vector2f m_HalfTexel;
};
