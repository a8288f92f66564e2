/*
 * Implements the settings and notifications that every texture shares, plus two process-wide
 * quality settings held in file-level globals. Instance setters store a value only when it changes
 * and then call the virtual ApplySettings. That hands the settings to the device under m_TexID and
 * pushes the mip bias to each bound texture environment. The static setters change a global and
 * then visit every live Texture-derived object, either re-applying its settings or reloading it to
 * the device.
 */
#include "Runtime/Graphics/Texture.h"

#include <vector>

#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpace.h"

IMPLEMENT_OBJECT_CLASS(Texture)

namespace
{
// Starts at 1, so a first SetAnisotropicFilteringMode(1) returns early without touching any
// texture.
int g_AnisotropicFilteringMode = 1;
int g_MasterTextureLimit = 0;
} // namespace

Texture::Texture(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_TexID(CreateTextureID())
{
}

Texture::~Texture() = default;

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

bool Texture::CopyImageScaled(ImageReference&, int) const
{
    return false;
}

int Texture::ColorSpaceArgument() const
{
    // In gamma rendering every texture passes 0, whatever colour space it stores.
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetTextureDimension(), HasMipChain(), ColorSpaceArgument());
    NotifyMipBiasChanged();
}

void Texture::NotifyUVScaleChanged()
{
    ListElement& root = m_TexEnvs.Root();
    // The list is circular with the root as sentinel. The next node is read before the call, so
    // the walk never reads the current node after calling into it.
    for (ListElement* node = root.GetNext(); node != &root;)
    {
        ListElement* next = node->GetNext();
        static_cast<ListNode<ShaderLab::TexEnv>*>(node)->GetData()->SetUVScale(m_UVScaleX, m_UVScaleY);
        node = next;
    }
}

void Texture::NotifyMipBiasChanged()
{
    ListElement& root = m_TexEnvs.Root();
    for (ListElement* node = root.GetNext(); node != &root;)
    {
        ListElement* next = node->GetNext();
        static_cast<ListNode<ShaderLab::TexEnv>*>(node)->GetData()->SetMipBias(m_TextureSettings.m_MipBias);
        node = next;
    }
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void Texture::SetAnisotropicFilteringMode(int mode)
{
    if (mode == g_AnisotropicFilteringMode)
        return;
    g_AnisotropicFilteringMode = mode;
    // Mode 0 passes (1, 1), mode 2 passes (9, 16), and every other value passes (1, 16).
    if (mode == 0)
        GLTextureSettings::SetAnisoLimits(1, 1);
    else if (mode == 2)
        GLTextureSettings::SetAnisoLimits(9, 16);
    else
        GLTextureSettings::SetAnisoLimits(1, 16);
    std::vector<Object*> textures;
    // ApplySettings is virtual, so overrides run for each object, such as Texture2D's, which also
    // covers its padded ID.
    Object::FindAllDerivedObjectPointers(GetClassIDStatic(), &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisotropicFilteringMode()
{
    return g_AnisotropicFilteringMode;
}

void Texture::SetMasterTextureLimit(int limit, bool reload)
{
    if (limit == g_MasterTextureLimit)
        return;
    g_MasterTextureLimit = limit;
    // Without reload, only the stored value changes. Uploads read it through
    // GetMasterTextureLimit, so it takes effect at each texture's next upload.
    if (!reload)
        return;
    std::vector<SInt32> textures;
    Object::FindAllDerivedObjects(GetClassIDStatic(), &textures, false);
    for (SInt32 instanceID : textures)
        if (Texture* texture = PPtr<Texture>(instanceID))
            texture->ReloadToGfxDevice();
}

int Texture::GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}
