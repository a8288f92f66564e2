/*
 * Implements RenderTexture: its serialized fields, the after-load rules, and the lifetime of the
 * device colour and depth surfaces. Create validates size, format and device support, halving an
 * oversized power-of-two size, then asks the device for surfaces and adds their size to a global
 * memory total that DestroySurfaces subtracts. SetActive and SetActiveWithDepthOf bind surfaces as
 * the device's target and record the active texture in a file-level pointer, which Release clears
 * before destroying surfaces. Every texture joins an intrusive list in OnAfterLoad so that
 * ReleaseAll can free all surfaces, and the scene layer supplies camera size and back-buffer
 * viewport through the installed hooks.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>

#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderTextureHooks.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_OBJECT_CLASS(RenderTexture)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

namespace
{
// Bytes per pixel for each colour format index, used only through ColorFormatBytes.
const int kColorFormatBytes[RenderTexture::kColorFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8};

// A function-local static, so the list exists before the first OnAfterLoad pushes a node and needs
// no set-up call.
ListHead<RenderTexture>& RenderTextureList()
{
    static ListHead<RenderTexture> s_List;
    return s_List;
}

// The texture last bound by SetActive or SetActiveWithDepthOf; null means the back buffer. Release
// resets it when its texture is the one bound.
RenderTexture* g_ActiveRenderTexture = nullptr;
const RenderTextureHooks* g_Hooks = nullptr;
// Raised in Create and lowered in DestroySurfaces by GetRuntimeMemorySize. The setters that refuse
// while surfaces exist keep the size, formats and cube flag fixed between the two calls.
int g_RenderTextureMemory = 0;

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsDepthFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

int ColorFormatBytes(int format)
{
    // Out-of-range formats count as 4 bytes instead of reading past the table.
    return format >= 0 && format < RenderTexture::kColorFormatCount ? kColorFormatBytes[format] : 4;
}

int DepthFormatBytes(int format)
{
    // Any other depth format, including none, adds no memory.
    return format == kDepthFormat16 ? 2 : format == kDepthFormat24 ? 4 : 0;
}

bool SupportsColorFormat(int format)
{
    // The range check comes before indexing the caps array, so an unknown format reads as
    // unsupported.
    return format >= 0 && format < kRTFormatCount && GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// Depth formats 1 and 3 each render as a depth texture when the device has render textures of that format.
bool RendersAsDepthTexture(int format)
{
    return IsDepthFormat(format) && SupportsColorFormat(format);
}

bool BuildsRenderTargetMips()
{
    return GetGraphicsCaps().hasRenderToTexture;
}
} // namespace

void SetRenderTextureHooks(const RenderTextureHooks* hooks)
{
    g_Hooks = hooks;
}

const RenderTextureHooks* GetRenderTextureHooks()
{
    return g_Hooks;
}

int GetDefaultRenderTextureFormat()
{
    return kRTFormatARGB32;
}

int GetDefaultHDRRenderTextureFormat()
{
    return 2; // half-float ARGB; no device of this kind renders it
}

// The depth texture ID is reserved at construction, so Create can bind a separate depth texture
// without allocating one.
RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode)
    : Texture(label, mode)
    , m_DepthTextureID(CreateTextureID())
    , m_ListNode(this)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

RenderTexture::~RenderTexture()
{
    // Release runs before leaving the list, so the surfaces are freed, and the active pointer
    // cleared, while the object is still whole; ReleaseAll can then never reach a destroyed
    // texture.
    Release();
    m_ListNode.RemoveFromList();
}

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    // The field order here is the serialized layout; Align follows the three bools so the settings
    // start aligned.
    NamedObject::Transfer(transfer);
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    TRANSFER(m_DepthFormat);
    TRANSFER(m_ColorFormat);
    TRANSFER(m_IsCubemap);
    TRANSFER(m_MipMap);
    TRANSFER(m_SRGB);
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

void RenderTexture::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings.Reset();
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    m_Width = m_Height = 256;
    m_ColorFormat = 0;
    m_DepthFormat = 2;
    m_IsCubemap = m_MipMap = m_SRGB = false;
}

void RenderTexture::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // A loaded width of 0 or a height of -3 becomes 1, and 1 x 1 counts as a power of two, so a
    // repeat wrap survives.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    // Resolves the default colour format once here, so stored data never keeps the placeholder
    // value.
    if (m_ColorFormat == kFormatDefault)
        m_ColorFormat = GetDefaultRenderTextureFormat();
    if (IsDepthFormat(m_ColorFormat))
        m_MipMap = false;
    // A cube takes its width for both sides: 64 x 16 becomes 64 x 64.
    if (m_IsCubemap)
        m_Height = m_Width;
    const bool pot = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    // Repeat wrap is kept only for power-of-two sizes (100 x 64 falls back to clamp), and depth
    // formats always clamp.
    if ((!pot && m_TextureSettings.m_WrapMode == kTexWrapRepeat) || IsDepthFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Guarded so that loading the same object again does not link its node twice.
    if (!m_ListNode.IsInList())
        RenderTextureList().PushBack(m_ListNode);
    UpdateTexelSize();
}

void RenderTexture::UpdateTexelSize()
{
    // UV scale is reset to 1 and listeners are told before the texel size changes.
    m_UVScaleX = m_UVScaleY = 1.0F;
    NotifyUVScaleChanged();
    // Skipped at width or height 0, so there is no division by zero; the old texel size stays
    // until the size is valid.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0F / m_Width, 1.0F / m_Height);
}

bool RenderTexture::IsEnabled()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

void RenderTexture::SetWidth(int width)
{
    // Each setter of this kind refuses while surfaces exist, because the surfaces and the memory
    // total were made for the old values.
    if (IsCreated())
    {
        VEZUD_LOG_AT("Resizing of render texture that is loaded not supported!", LogMode::kError, GetInstanceID());
        return;
    }
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        VEZUD_LOG_AT("Resizing of render texture that is loaded not supported!", LogMode::kError, GetInstanceID());
        return;
    }
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetColorFormat(int format)
{
    if (IsCreated())
    {
        VEZUD_LOG_AT("Changing format of render texture that is loaded not supported!", LogMode::kError,
                     GetInstanceID());
        return;
    }
    // The default placeholder is resolved here too; a depth format turns anisotropic filtering off
    // at once.
    m_ColorFormat = format == kFormatDefault ? GetDefaultRenderTextureFormat() : format;
    if (IsDepthFormat(m_ColorFormat))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (IsCreated())
    {
        VEZUD_LOG_AT("Setting depth of render texture that is loaded not supported!", LogMode::kError, GetInstanceID());
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetSRGB(bool sRGB)
{
    if (IsCreated())
    {
        VEZUD_LOG_AT("Changing srgb mode of render texture that is loaded not supported!", LogMode::kError,
                     GetInstanceID());
        return;
    }
    // Stored true only in linear colour space and never for the HDR default format, so GetSRGB
    // reports what Create will actually build.
    m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace && m_ColorFormat != GetDefaultHDRRenderTextureFormat();
}

void RenderTexture::SetIsCubemap(bool cube)
{
    if (IsCreated())
    {
        VEZUD_LOG_AT("Setting cubemap mode of render texture that is loaded not supported!", LogMode::kError,
                     GetInstanceID());
        return;
    }
    m_IsCubemap = cube;
}

int RenderTexture::GetRuntimeMemorySize() const
{
    // A format rendered as a depth texture has no colour surface, so only its depth bytes count.
    // For 256 x 256 with a 4-byte colour and a 4-byte depth format the result is 256 * 256 * 8.
    // Cubes count six faces, and a mip chain adds a third, so 300 bytes become 400.
    int color = RendersAsDepthTexture(m_ColorFormat) ? 0 : m_Width * m_Height * ColorFormatBytes(m_ColorFormat);
    if (m_IsCubemap)
        color *= 6;
    if (m_MipMap && BuildsRenderTargetMips())
        color += color / 3;
    return color + m_Width * m_Height * DepthFormatBytes(m_DepthFormat);
}

void RenderTexture::DestroySurfaces()
{
    // Once surfaces exist, the pointers are cleared and the memory total lowered even when no
    // device remains to destroy them.
    GfxDevice* device = GfxDeviceInstance();
    if (!IsCreated())
        return;
    if (device != nullptr)
    {
        if (m_ColorSurface != nullptr)
            device->DestroyRenderSurface(m_ColorSurface);
        if (m_DepthSurface != nullptr)
            device->DestroyRenderSurface(m_DepthSurface);
    }
    m_ColorSurface = nullptr;
    m_DepthSurface = nullptr;
    g_RenderTextureMemory -= GetRuntimeMemorySize();
}

bool RenderTexture::Create()
{
    if (!IsEnabled() || GfxDeviceInstance() == nullptr)
        return false;
    // Existing surfaces go first, so a failed Create leaves the texture without surfaces and with
    // its memory no longer counted.
    DestroySurfaces();
    const GraphicsCaps& caps = GetGraphicsCaps();
    auto fail = [this](const char* message)
    {
        VEZUD_LOG_AT(message, LogMode::kError, GetInstanceID());
        return false;
    };
    if (m_Width < 1 || m_Height < 1)
        return fail("RenderTexture.Create failed: width & height must be larger than 0");
    const bool pot = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (m_IsCubemap && (!pot || m_Width != m_Height))
        return fail("RenderTexture.Create failed: cube maps must be power of two and width must match height");
    const int maxSize = caps.maxRenderTextureSize;
    if (m_Width > maxSize || m_Height > maxSize)
    {
        if (!pot)
            return fail("RenderTexture.Create failed: requested size is too large.");
        // The halving below never goes under 4, so a limit of 3 or less would loop forever; only
        // power-of-two sizes may shrink.
        if (maxSize <= 3)
            return fail("RenderTexture.Create failed: maxRenderTextureSize is too small");
        // Both sides halve together until both fit: 512 x 512 under a 256 limit becomes 256 x 256,
        // and 1024 x 256 passes through 512 x 128 to 256 x 64.
        while (m_Width > maxSize || m_Height > maxSize)
        {
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    if (!SupportsColorFormat(m_ColorFormat))
        return fail("RenderTexture.Create failed: format unsupported.");
    if (!pot && caps.npotRT == 0)
        return fail("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    if (m_IsCubemap && (!caps.hasRenderToCubemap || IsDepthFormat(m_ColorFormat)))
        return fail("RenderTexture.Create failed: cubemap not supported.");

    GfxDevice& device = GetGfxDevice();
    m_SeparateDepthTexture = false;
    // A depth format the device can render into gets only a depth surface, bound to the texture's
    // own ID.
    if (RendersAsDepthTexture(m_ColorFormat))
    {
        m_DepthSurface = device.CreateRenderDepthSurface(m_TexID, m_Width, m_Height, m_DepthFormat);
    }
    else
    {
        int flags = 0;
        if (m_IsCubemap)
            flags |= kSurfaceCreateCubemap;
        // Mip flags are requested only for power-of-two sizes, even when m_MipMap is set.
        if (BuildsRenderTargetMips() && pot && m_MipMap)
            flags |= kSurfaceCreateMipmap;
        if (m_SRGB)
            flags |= 4;
        m_ColorSurface = device.CreateRenderColorSurface(m_TexID, m_Width, m_Height, flags, m_ColorFormat);
        int depthTexture = 0;
        // A separate depth texture is bound only for a non-cube texture with a depth format, and
        // only when the device renders depth textures; otherwise ID 0 goes to the device.
        if (!m_IsCubemap && m_DepthFormat != kDepthFormatNone && SupportsColorFormat(kRTFormatDepth))
        {
            depthTexture = m_DepthTextureID;
            m_SeparateDepthTexture = true;
        }
        m_DepthSurface = device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, m_DepthFormat);
    }
    // Succeeds when the device returned at least one surface.
    if (!IsCreated())
        return fail("RenderTexture.Create failed");
    g_RenderTextureMemory += GetRuntimeMemorySize();
    SetColorSpace(m_SRGB ? 1 : 0);
    ApplySettings();
    UpdateTexelSize();
    return true;
}

void RenderTexture::ApplySettings()
{
    // Depth sampling never uses anisotropic filtering, including the separate depth texture.
    if (IsDepthFormat(m_ColorFormat) || m_SeparateDepthTexture)
        m_TextureSettings.m_Aniso = 0;
    // Before Create there is no device texture to apply to; the settings stay stored and only the
    // mip bias notification runs.
    if (IsCreated())
    {
        m_TextureSettings.Apply(m_TexID, GetTextureDimension(), HasMipChain(), ColorSpaceArgument());
        if (m_SeparateDepthTexture)
            m_TextureSettings.Apply(m_DepthTextureID, GetTextureDimension(), false, 0);
    }
    NotifyMipBiasChanged();
}

void RenderTexture::Release()
{
    // Releasing the bound texture logs an error and rebinds the back buffer, so the device is
    // never left rendering into destroyed surfaces.
    if (g_ActiveRenderTexture == this)
    {
        VEZUD_LOG_AT("Releasing render texture that is set to be RenderTexture.active!", LogMode::kError,
                     GetInstanceID());
        g_ActiveRenderTexture = nullptr;
        if (GfxDevice* device = GfxDeviceInstance())
        {
            RenderColorSurface* none = nullptr;
            device->SetRenderTargets(1, &none, nullptr, 0);
        }
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // The current target is unbound first, so no texture logs the active-texture error while being
    // released.
    SetActive(nullptr);
    ListElement& root = RenderTextureList().Root();
    for (ListElement* node = root.GetNext(); node != &root; node = node->GetNext())
        static_cast<ListNode<RenderTexture>*>(node)->GetData()->Release();
}

// A texture without surfaces is created first; when that fails nothing is copied.
void RenderTexture::CopyFromSurfaces(int x, int y, int width, int height)
{
    if (!IsCreated() && !Create())
        return;
    // A negative origin is moved to 0 and the extent shrinks by the same amount: x = -10 with
    // width 50 becomes x = 0 with width 40.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    GfxDevice& device = GetGfxDevice();
    // The frame statistics counter rises only when the device reports that the grab happened.
    if (device.GrabIntoRenderTexture(m_ColorSurface, m_DepthSurface, x, y, width, height))
        device.GetFrameStats().furtherCounters[0]++;
}

bool RenderTexture::SetActive(RenderTexture* texture, int face, int flags)
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return false;
    // Without render-to-texture, and for a texture whose Create fails, the back buffer is bound
    // instead.
    if (!IsEnabled())
        texture = nullptr;
    if (texture != nullptr && !texture->IsCreated() && !texture->Create())
        texture = nullptr;
    RenderColorSurface* color = texture != nullptr ? texture->m_ColorSurface : nullptr;
    RenderDepthSurface* depth = texture != nullptr ? texture->m_DepthSurface : nullptr;
    // Binding a texture that is already the target returns false and leaves the viewport alone;
    // null always rebinds the back buffer.
    if (texture != nullptr && color == device->GetActiveRenderColorSurface() &&
        depth == device->GetActiveRenderDepthSurface())
        return false;
    device->SetRenderTargets(1, &color, depth, face);
    g_ActiveRenderTexture = texture;
    // Unless flags bit 0 is set, a texture gets a viewport of its full size, and the back buffer
    // gets the hook's window rectangle; without that hook the viewport is left as it was.
    if ((flags & 1) == 0)
    {
        int viewport[4] = {0, 0, 0, 0};
        if (texture != nullptr)
        {
            viewport[2] = texture->m_Width;
            viewport[3] = texture->m_Height;
            device->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
        else if (g_Hooks != nullptr && g_Hooks->backBufferViewport != nullptr && g_Hooks->backBufferViewport(viewport))
            device->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    return true;
}

void RenderTexture::SetActiveWithDepthOf(RenderTexture& texture, const RenderTexture& depthSource)
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr || !IsEnabled())
        return;
    if (!texture.IsCreated() && !texture.Create())
        return;
    RenderColorSurface* color = texture.m_ColorSurface;
    // Face -1 is passed for the target, and the depth surface is taken from depthSource as it
    // stands.
    device->SetRenderTargets(1, &color, depthSource.m_DepthSurface, -1);
    g_ActiveRenderTexture = &texture;
    device->SetViewport(0, 0, texture.m_Width, texture.m_Height);
}

int RenderTexture::GetTotalRuntimeMemory()
{
    return g_RenderTextureMemory;
}

RenderTexture* RenderTexture::GetActive()
{
    return g_ActiveRenderTexture;
}

void RenderTexture::SetGlobalShaderProperty(int propertyID)
{
    // Does nothing when no global property sheet exists.
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
        global->SetTexture(propertyID, this);
}
