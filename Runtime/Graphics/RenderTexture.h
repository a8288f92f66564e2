#pragma once

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LinkedList.h"

struct RenderColorSurface;
struct RenderDepthSurface;

// A texture the device renders into: a colour and a depth surface made through the device when it is created
// (explicitly, or when first made active). Size, formats, cube and sRGB change only while it has no surfaces.
class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture, 84, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Colour formats: 7 stands for the device default, 9 for its high-dynamic-range default.
    enum
    {
        kFormatDefault = 7,
        kFormatDefaultHDR = 9,
        kColorFormatCount = 11
    };

    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void ResetToDefaults() override;
    // Also for new temporary textures: sizes at least 1, a cube map square, clamp where repeat cannot work,
    // joins the list of every render texture, texel size updated.
    void OnAfterLoad(int mode) override;

    static bool IsEnabled();
    bool Create();
    void Release();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    void DiscardContents() {}
    // Copies a rectangle of the current target into the texture (made first when needed); clipped to it.
    void CopyFromSurfaces(int x, int y, int width, int height);
    // Makes texture (null: the back buffer) the target; flags bit 0 keeps the viewport. False when nothing
    // changed.
    static bool SetActive(RenderTexture* texture, int face = 0, int flags = 0);
    // Makes texture the target with the depth surface of another texture, the viewport at texture's size.
    static void SetActiveWithDepthOf(RenderTexture& texture, const RenderTexture& depthSource);
    static RenderTexture* GetActive();
    // The back buffer, then every render texture releases its surfaces (device reset, shutdown).
    static void ReleaseAll();
    // Binds the texture to a texture property of the global property sheet.
    void SetGlobalShaderProperty(int propertyID);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool IsCubemap() const { return m_IsCubemap; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetSRGB() const { return m_SRGB; }
    bool IsCreatedForScripts() const { return m_CreatedForScripts; }
    // Each refuses with a message while surfaces exist.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetColorFormat(int format);
    void SetDepthFormat(int format);
    void SetSRGB(bool sRGB);
    void SetIsCubemap(bool cube);
    void SetMipMap(bool mipMap) { m_MipMap = mipMap; }
    void SetCreatedForScripts(bool forScripts) { m_CreatedForScripts = forScripts; }

    int GetTextureDimension() const override { return m_IsCubemap ? 4 : 2; }
    int GetImageWidth() const override { return m_Width; }
    int GetImageHeight() const override { return m_Height; }
    bool HasMipChain() const override { return m_MipMap; }
    void ApplySettings() override;
    int GetDepthTextureID() const { return m_DepthTextureID; }
    RenderColorSurface* GetColorSurface() const { return m_ColorSurface; }
    RenderDepthSurface* GetDepthSurface() const { return m_DepthSurface; }
    int GetRuntimeMemorySize() const;
    // The memory of every render texture's surfaces.
    static int GetTotalRuntimeMemory();
    void UpdateTexelSize();

private:
    void DestroySurfaces();

    int m_Width = 256;
    int m_Height = 256;
    int m_ColorFormat = 0;
    int m_DepthFormat = 2;
    bool m_IsCubemap = false;
    bool m_MipMap = false;
    bool m_SRGB = false;
    int m_DepthTextureID;
    RenderColorSurface* m_ColorSurface = nullptr;
    RenderDepthSurface* m_DepthSurface = nullptr;
    ListNode<RenderTexture> m_ListNode;
    bool m_SeparateDepthTexture = false;
    bool m_CreatedForScripts = false;
};

// The device's default colour formats that 7 and 9 stand for.
int GetDefaultRenderTextureFormat();
int GetDefaultHDRRenderTextureFormat();
