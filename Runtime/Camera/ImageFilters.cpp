/*
 * Runs a camera's image filters: callbacks that each read one render texture and write another.
 * They are kept in an after-opaque list and an after-everything list, each sorted by the filters'
 * component order on their game objects. Prepare takes two temporary textures, the first with
 * depth at the camera's HDR setting, the second in LDR once any after-opaque filter converts to
 * LDR. DoRender runs one stage, feeding each filter's output to the next and letting the last
 * write the stage's target; the after-everything stage runs last and hands both textures back.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>

#include "External/shaderlab/Library/PropertyNames.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Set only while a filter callback runs, together with its source and output, for SetBlitTarget.
bool s_InsideFilter = false;
RenderTexture* s_FilterSource = nullptr;
RenderTexture* s_FilterDestination = nullptr;
// Limits the unsupported error to one report until CleanupClass.
bool s_ReportedUnsupported = false;
// Stored as an instance ID, so a destroyed copy material reads back as null and is made again.
SInt32 s_CopyMaterialID = 0;

// 16-bit depth for the camera's own texture.
constexpr int kFilterDepthFormat = 1;

// The component's position on its game object, or -1 when it is null, has no game object or is not
// found; AddImageFilter orders filters by it.
int ComponentIndex(Vezud::Component* behaviour)
{
    Vezud::GameObject* gameObject = behaviour != nullptr ? behaviour->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return -1;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->GetComponentPtrAtIndex(i) == behaviour)
            return i;
    return -1;
}

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

RenderTexture* GetTempTexture(bool withDepth, bool hdr, bool linear)
{
    RenderBufferManager* manager = RenderBufferManagerInstance();
    if (manager == nullptr)
        return nullptr;
    // sRGB read and write only for LDR textures in linear colour space; HDR textures and gamma
    // space use linear.
    RenderTexture* texture = manager->GetTempBuffer(
        -1, -1, withDepth ? kFilterDepthFormat : 0,
        hdr ? RenderTexture::kFormatDefaultHDR : RenderTexture::kFormatDefault, false, false,
        linear && !hdr ? RenderBufferManager::kReadWriteSRGB : RenderBufferManager::kReadWriteLinear);
    if (texture != nullptr)
        texture->SetTexelSizeYSign(true);
    return texture;
}

// The built-in copy shader, by its name when the script mapper knows it (tests give it there), else from the
// built-in resources.
Shader* CopyShader()
{
    ScriptMapper* mapper = GetScriptMapperOrNull();
    if (Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr)
        return shader;
    return GetBuiltinResource<Shader>("Internal-BlitCopy.shader");
}

Vezud::Material* CopyMaterial()
{
    if (Vezud::Material* material = PPtr<Vezud::Material>(s_CopyMaterialID).Get())
        return material;
    Shader* shader = CopyShader();
    if (shader == nullptr)
        return nullptr;
    Vezud::Material* material = Vezud::Material::CreateFromShader(shader, 13);
    s_CopyMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void SetMainTexture(Vezud::Material& material, Texture* source)
{
    const int mainTex = ShaderLab::PropertyNameToID("_MainTex");
    if (material.HasProperty(mainTex))
        material.SetTexture(mainTex, source);
}

// One quad over the unit square at z = 0.1, every texture unit with the same coordinates.
void DrawQuad(GfxDevice& device, bool flip)
{
    // flip swaps which edge gets v = 0 and which gets v = 1.
    const float low = flip ? 1.0f : 0.0f;
    const float high = flip ? 0.0f : 1.0f;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.SetColor(white);
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateTexCoordAll(0.0f, low);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, high);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(1.0f, high);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(1.0f, low);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

// The unit orthographic projection over [0, 1] x [0, 1] (near -1, far 100) with identity view and world; the
// previous matrices come back on destruction.
class BlitMatrices
{
public:
    // Saves world, view and projection before replacing them and restores them in reverse order on
    // destruction, so every return path of a blit puts them back.
    explicit BlitMatrices(GfxDevice& device)
        : m_Device(device)
        , m_World(device.GetWorldMatrix())
        , m_View(device.GetViewMatrix())
        , m_Projection(device.GetProjectionMatrix())
    {
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f());
        device.SetWorldMatrix(Matrix4x4f());
    }
    ~BlitMatrices()
    {
        m_Device.SetWorldMatrix(m_World);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetProjectionMatrix(m_Projection);
    }
    BlitMatrices(const BlitMatrices&) = delete;
    BlitMatrices& operator=(const BlitMatrices&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
};
} // namespace

ImageFilters::~ImageFilters()
{
    ReleaseTemporary(m_FirstTexture);
    ReleaseTemporary(m_SecondTexture);
}

void ImageFilters::CleanupClass()
{
    // With these reset, the copy material is made again and the unsupported error can be reported
    // again on next use.
    s_CopyMaterialID = 0;
    s_ReportedUnsupported = false;
    s_InsideFilter = false;
    s_FilterSource = s_FilterDestination = nullptr;
}

bool ImageFilters::CanUseFilters()
{
    // When this is false, Prepare reports an error and DoRender does nothing.
    return RenderTexture::IsEnabled() && GetGraphicsCaps().npotRT != 0;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaque : m_AfterEverything;
    const int position = ComponentIndex(filter.behaviour);
    size_t insertAt = 0;
    // Scans from the end for the last entry at or before the new filter's component index and
    // inserts after it, so equal indices keep the order they were added in. Example: indices 0, 2,
    // 5 and a new 3 give 0, 2, 3, 5; a filter without a game object (-1) goes ahead of every
    // placed one.
    for (size_t i = list.size(); i > 0; --i)
        if (ComponentIndex(list[i - 1].behaviour) <= position)
        {
            insertAt = i;
            break;
        }
    list.insert(list.begin() + std::ptrdiff_t(insertAt), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // Every entry with the same behaviour and callback is removed from both lists, duplicates
    // included; the afterOpaque flag is not compared.
    auto same = [&](const ImageFilter& entry)
    { return entry.behaviour == filter.behaviour && entry.render == filter.render; };
    m_AfterOpaque.erase(std::remove_if(m_AfterOpaque.begin(), m_AfterOpaque.end(), same), m_AfterOpaque.end());
    m_AfterEverything.erase(std::remove_if(m_AfterEverything.begin(), m_AfterEverything.end(), same),
                            m_AfterEverything.end());
}

void ImageFilters::ReleaseTemporary(RenderTexture*& slot)
{
    // The slot is nulled even when no buffer manager is there to take the texture.
    if (slot != nullptr)
        if (RenderBufferManager* manager = RenderBufferManagerInstance())
            manager->ReleaseTempBuffer(slot);
    slot = nullptr;
}

void ImageFilters::Prepare(bool force, bool hdr)
{
    // With no filters and no force, no textures are taken.
    if (!HasAnyFilter() && !force)
        return;
    if (!CanUseFilters())
    {
        if (!s_ReportedUnsupported)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_ReportedUnsupported = true;
        return;
    }
    const bool linear = IsLinear();
    // The second texture stays HDR only if the camera is HDR and no after-opaque filter converts
    // to LDR.
    bool secondHDR = hdr;
    for (const ImageFilter& filter : m_AfterOpaque)
        secondHDR = secondHDR && !filter.transformsToLDR;
    // Textures from an earlier Prepare are handed back before new ones are taken; only the first
    // carries depth.
    ReleaseTemporary(m_FirstTexture);
    ReleaseTemporary(m_SecondTexture);
    m_FirstTexture = GetTempTexture(true, hdr, linear);
    m_SecondTexture = GetTempTexture(false, secondHDR, linear);
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool opaqueStageUsed, bool keep) const
{
    // The first texture in three cases: there are no after-opaque filters; there are no
    // after-everything filters and the opaque stage was not used; or keep is set and the opaque
    // stage was not used. Otherwise the second.
    if (!HasAfterOpaqueFilters() || (!HasAfterEverythingFilters() && !opaqueStageUsed) || (keep && !opaqueStageUsed))
        return m_FirstTexture;
    return m_SecondTexture;
}

void ImageFilters::DoRender(RenderTexture* destination, bool opaqueStageUsed, bool afterOpaqueStage, bool keep,
                            bool hdr)
{
    if (!CanUseFilters())
        return;
    const bool linear = IsLinear();
    m_LastTarget = RenderTexture::GetActive();

    // A copy, so filters added or removed by a callback do not change the stage that is running.
    const std::vector<ImageFilter> list = afterOpaqueStage ? m_AfterOpaque : m_AfterEverything;
    RenderTexture* source;
    RenderTexture* target = destination;
    if (!afterOpaqueStage)
        source = GetTargetAfterOpaque(opaqueStageUsed, keep);
    else
    {
        source = m_FirstTexture;
        // The after-opaque stage writes into the second texture when the opaque stage is used, or
        // when nothing follows and keep is not set; otherwise it writes straight into destination.
        if (opaqueStageUsed || (m_AfterEverything.empty() && !keep))
            target = m_SecondTexture;
    }

    // Temporaries of this stage besides the two slots; only these and the slots are handed back here.
    std::vector<RenderTexture*> own;
    // Frees a slot or a texture listed in own and ignores anything else, such as destination.
    auto release = [&](RenderTexture* texture)
    {
        if (texture == nullptr)
            return;
        if (texture == m_FirstTexture)
            ReleaseTemporary(m_FirstTexture);
        else if (texture == m_SecondTexture)
            ReleaseTemporary(m_SecondTexture);
        else if (auto it = std::find(own.begin(), own.end(), texture); it != own.end())
        {
            own.erase(it);
            ReleaseTemporary(texture);
        }
    };

    RenderTexture* spare = nullptr;
    bool stillHDR = hdr;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ImageFilter& filter = list[i];
        RenderTexture* output = target;
        // Every filter but the last writes to spare, and the last writes the stage target; with a
        // single filter no temporary is taken.
        if (i + 1 < list.size())
        {
            // An LDR-converting filter that is not last, reached while still HDR, gets a fresh LDR
            // output. Later spares are made at LDR too.
            if (filter.transformsToLDR && stillHDR)
            {
                // The new texture takes the slot of the one it replaces.
                RenderTexture* ldr = GetTempTexture(false, false, linear);
                // When the old spare was a slot, the new texture takes that slot, so the slot's
                // later release frees it.
                if (spare != nullptr && (spare == m_FirstTexture || spare == m_SecondTexture))
                {
                    (spare == m_FirstTexture ? m_FirstTexture : m_SecondTexture) = ldr;
                    ReleaseTemporary(spare);
                }
                else
                {
                    release(spare);
                    if (ldr != nullptr)
                        own.push_back(ldr);
                }
                spare = ldr;
                stillHDR = false;
            }
            if (spare == nullptr)
            {
                spare = GetTempTexture(false, stillHDR, linear);
                if (spare != nullptr)
                    own.push_back(spare);
            }
            output = spare;
        }

        s_InsideFilter = true;
        s_FilterSource = source;
        s_FilterDestination = output;
        if (filter.render != nullptr)
            filter.render(filter.behaviour, source, output);
        s_InsideFilter = false;
        s_FilterSource = s_FilterDestination = nullptr;

        // Once a filter has converted to LDR, its HDR input is handed back at once.
        if (filter.transformsToLDR && hdr && !stillHDR && source != nullptr)
        {
            release(source);
            source = nullptr;
        }
        if (source != nullptr)
            source->SetTexelSizeYSign(true);
        // This output becomes the next source, and the old source becomes the spare to overwrite.
        // Example with filters A, B, C: A reads first and writes a new spare S, B reads S and
        // writes first, C reads first and writes target.
        std::swap(source, spare);
    }

    bool copied = false;
    // With no after-everything filters, the after-opaque result is copied to destination, since no
    // filter will do it.
    if (!afterOpaqueStage && opaqueStageUsed && m_AfterEverything.empty())
    {
        BlitCopy(source, destination);
        copied = true;
    }
    if (!list.empty() || copied)
        m_LastTarget = destination;

    for (RenderTexture* texture : own)
        ReleaseTemporary(texture);

    if (!afterOpaqueStage)
    {
        // The second slot is released just below, so it cannot stay the last target.
        if (m_LastTarget == m_SecondTexture && m_SecondTexture != nullptr)
            m_LastTarget = nullptr;
        ReleaseTemporary(m_FirstTexture);
        ReleaseTemporary(m_SecondTexture);
    }
}

void ImageFilters::SetBlitTarget(RenderTexture* texture, int flags)
{
    // A filter blitting into its own output at the source's size gets the source's depth buffer
    // bound with it; flags are not used on that path.
    if (s_InsideFilter && texture != nullptr && texture == s_FilterDestination && s_FilterSource != nullptr &&
        texture->GetWidth() == s_FilterSource->GetWidth() && texture->GetHeight() == s_FilterSource->GetHeight())
    {
        // The camera's depth buffer stays bound for the rest of its rendering.
        RenderTexture::SetActiveWithDepthOf(*texture, *s_FilterSource);
        return;
    }
    RenderTexture::SetActive(texture, -1, flags);
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination, Vezud::Material* material, int pass,
                        bool setTarget)
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr || material == nullptr)
        return;
    if (setTarget)
        SetBlitTarget(destination);
    // A source with a negative texel height is drawn with v swapped.
    bool flip = false;
    if (source != nullptr)
    {
        SetMainTexture(*material, source);
        flip = source->GetTexelSizeY() < 0.0f;
    }
    BlitMatrices matrices(*device);
    const int passes = material->GetPassCount();
    // -1 draws once per pass the material has; a pass whose SetPass fails is skipped.
    if (pass == -1)
    {
        for (int i = 0; i < passes; ++i)
            if (material->SetPass(i) != nullptr)
                DrawQuad(*device, flip);
        return;
    }
    // Any other number outside the material's passes logs an error and draws nothing.
    if (pass < 0 || pass >= passes)
    {
        ErrorString("Invalid pass number for Graphics.Blit");
        return;
    }
    if (material->SetPass(pass) != nullptr)
        DrawQuad(*device, flip);
}

void ImageFilters::BlitCopy(Texture* source, RenderTexture* destination)
{
    // Draws every pass of the copy material into destination; does nothing when that material
    // cannot be made.
    Blit(source, destination, CopyMaterial(), -1, true);
}

void ImageFilters::BlitMultiTap(Texture* source, RenderTexture* destination, Vezud::Material* material,
                                const Vector2f* offsets, int offsetCount)
{
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr || material == nullptr)
        return;
    SetBlitTarget(destination);
    bool flip = false;
    // These stay zero for a null or zero-sized source, so the offsets then have no effect.
    float invWidth = 0.0f, invHeight = 0.0f;
    if (source != nullptr)
    {
        SetMainTexture(*material, source);
        flip = source->GetTexelSizeY() < 0.0f;
        invWidth = source->GetImageWidth() > 0 ? 1.0f / float(source->GetImageWidth()) : 0.0f;
        invHeight = source->GetImageHeight() > 0 ? 1.0f / float(source->GetImageHeight()) : 0.0f;
    }
    const int blurOffsets = ShaderLab::PropertyNameToID("_BlurOffsets");
    const Vector2f first = offsetCount > 0 && offsets != nullptr ? offsets[0] : Vector2f(0.0f, 0.0f);
    const float a = flip ? 1.0f : 0.0f;
    const float b = flip ? 0.0f : 1.0f;
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    const float uvs[4][2] = {{0.0f, a}, {0.0f, b}, {1.0f, b}, {1.0f, a}};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    BlitMatrices matrices(*device);
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        // Before each pass, _BlurOffsets gets the first offset, with w set to 1 when the source is
        // flipped.
        material->SetColor(blurOffsets, ColorRGBAf(first.x, first.y, 0.0f, flip ? 1.0f : 0.0f));
        if (material->SetPass(pass) == nullptr)
            continue;
        device->SetColor(white);
        device->ImmediateBegin(kPrimitiveQuads);
        for (int corner = 0; corner < 4; ++corner)
        {
            // Offset k goes to texture unit k, measured in source texels: on a source 256 wide, an
            // x offset of 1 adds 1/256 to u. A flipped source negates the y offset to match its
            // swapped v.
            for (int k = 0; k < offsetCount; ++k)
            {
                const float dy = flip ? -offsets[k].y : offsets[k].y;
                device->ImmediateTexCoord(k, uvs[corner][0] + offsets[k].x * invWidth, uvs[corner][1] + dy * invHeight);
            }
            device->ImmediateVertex(corners[corner][0], corners[corner][1], 0.1f);
        }
        device->ImmediateEnd();
    }
}
