#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Utilities/LinkedList.h"

class ImageReference;
namespace ShaderLab
{
class TexEnv;
}

// What every texture shares: sampling settings, the device's name for it, UV scale and texel size. Also the two
// process-wide settings the quality level drives: the anisotropic filtering mode and the master texture limit.
class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject, 27, true)
public:
    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;

    void CheckConsistency() override;
    void ResetToDefaults() override;
    bool SkipsReferenceScan() const override { return true; }

    virtual int GetTextureDimension() const { return 2; }
    // Copies one image into the caller's buffer, scaled to its size.
    virtual bool CopyImageScaled(ImageReference& image, int imageIndex) const;
    virtual int GetPaddedTextureID() const { return m_TexID; }
    virtual int GetImageWidth() const { return 0; }
    virtual int GetImageHeight() const { return 0; }
    virtual int GetGLWidth() const { return GetImageWidth(); }
    virtual int GetGLHeight() const { return GetImageHeight(); }
    virtual bool HasMipChain() const { return false; }
    // Sends the settings to the device.
    virtual void ApplySettings();
    // Deletes the GPU copy and builds it again.
    virtual void ReloadToGfxDevice() {}

    int GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    // Each stores the value and applies the settings, only when it changes.
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetWrapMode(int mode);
    void SetColorSpace(int colorSpace);
    int GetColorSpace() const { return m_ColorSpace; }
    int GetLightmapFormat() const { return m_LightmapFormat; }

    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    // The device uses GL texture-coordinate conventions: nothing to do.
    void SetTexelSizeYSign(bool) {}
    // The texture environments bound to this texture hear of its UV scale and mip bias changes.
    ListHead<ShaderLab::TexEnv>& GetTexEnvList() { return m_TexEnvs; }
    void NotifyUVScaleChanged();
    void NotifyMipBiasChanged();

    // 0 disabled, 1 per texture, 2 forced on; a change re-applies every texture's settings.
    static void SetAnisotropicFilteringMode(int mode);
    static int GetAnisotropicFilteringMode();
    // Mip levels every upload leaves out; with reload, every texture uploads again.
    static void SetMasterTextureLimit(int limit, bool reload = true);
    static int GetMasterTextureLimit();

protected:
    // The texture's colour space when rendering is linear, else 0.
    int ColorSpaceArgument() const;
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }

    GLTextureSettings m_TextureSettings;
    int m_TexID;
    int m_LightmapFormat = 0;
    int m_ColorSpace = 0;
    float m_UVScaleX = 1.0F;
    float m_UVScaleY = 1.0F;
    float m_TexelSizeX = 1.0F;
    float m_TexelSizeY = 1.0F;
    ListHead<ShaderLab::TexEnv> m_TexEnvs;
};

// The names the quality settings used before textures existed.
inline void SetGlobalAnisoMode(int mode)
{
    Texture::SetAnisotropicFilteringMode(mode);
}
inline int GetGlobalAnisoMode()
{
    return Texture::GetAnisotropicFilteringMode();
}
inline void SetGlobalTextureMipLimit(int limit)
{
    Texture::SetMasterTextureLimit(limit, true);
}
inline int GetGlobalTextureMipLimit()
{
    return Texture::GetMasterTextureLimit();
}
