/*
 * Creates the three built-in GUI materials and the 16 x 16 clip texture on demand and keeps them
 * for the process, and turns a clip rectangle into the matrix that maps it onto that texture. Each
 * material getter goes through GetMaterial, which makes the material from its built-in shader once
 * and then calls InitializeGUIClipTexture, so the clip texture exists and is bound in the global
 * property sheet before a GUI material is used. ApplyGUIClipTextureMatrix stores
 * ComputeGUIClipTextureMatrix's result among the device's built-in matrices, and
 * CleanupGUIStyleResources empties every cache.
 */
#include "Runtime/GUI/GUIStyleResources.h"

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int kHideAndDontSave = 13;
constexpr int kClipTextureSize = 16;

// Each cache is read through its handle; when the handle yields null, the next getter call creates
// a new object.
PPtr<Vezud::Material> s_ClipMaterial;
PPtr<Vezud::Material> s_BlitMaterial;
PPtr<Vezud::Material> s_ClipTextMaterial;
PPtr<Texture2D> s_ClipTexture;

// Opaque inside, transparent on the one-texel border.
void ClipTexel(int x, int y, int width, int height, UInt8* pixel)
{
    *pixel = (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? 0 : 255;
}

Vezud::Material* GetMaterial(PPtr<Vezud::Material>& cache, const char* shaderName)
{
    Vezud::Material* material = cache;
    if (material != nullptr)
        return material;
    Shader* shader = GetBuiltinResource<Shader>(shaderName);
    // A missing shader is not cached, so every later call repeats the lookup.
    if (shader == nullptr)
        return nullptr;
    material = Vezud::Material::CreateFromShader(shader, kHideAndDontSave);
    cache = PPtr<Vezud::Material>(material);
    // Runs after each creation, so the clip texture is bound before a newly made material is first
    // drawn with.
    InitializeGUIClipTexture();
    return material;
}

// Looked up at each use: an ordinary name gets a new ID with every engine start.
int ClipTextureID()
{
    return ShaderLab::PropertyNameToID("_GUIClipTexture");
}

int ClipMatrixID()
{
    return ShaderLab::PropertyNameToID("_GUIClipTextureMatrix");
}
} // namespace

Vezud::Material* GetGUIClipMaterial()
{
    return GetMaterial(s_ClipMaterial, "Internal-GUITextureClip.shader");
}

Vezud::Material* GetGUIBlitMaterial()
{
    return GetMaterial(s_BlitMaterial, "Internal-GUITextureBlit.shader");
}

Vezud::Material* GetGUIClipTextMaterial()
{
    return GetMaterial(s_ClipTextMaterial, "Internal-GUITextureClipText.shader");
}

void InitializeGUIClipTexture()
{
    Texture2D* texture = s_ClipTexture;
    if (texture == nullptr)
    {
        texture = CreateGeneratedTexture2D(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, &ClipTexel, false);
        if (texture == nullptr)
            return;
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        s_ClipTexture = PPtr<Texture2D>(texture);
    }
    ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties();
    // Without a global sheet the texture is still kept in s_ClipTexture, and a later call binds
    // it.
    if (global == nullptr)
        return;
    // Rebinds only when the sheet doesn't already hold this texture under the clip name, so
    // repeated calls do nothing, and a sheet that lost the binding gets it back.
    const ShaderLab::TexEnv* bound = global->GetTexEnv(ClipTextureID());
    if (bound != nullptr && bound->GetTextureID() == texture->GetTextureID())
        return;
    if (ShaderLab::TexEnv* env = global->SetTexture(ClipTextureID(), texture))
    {
        env->SetMatrixName(ClipMatrixID());
        env->SetTexGen(ShaderLab::kTexGenEyeLinear);
    }
}

Texture2D* GetGUIClipTexture()
{
    return s_ClipTexture;
}

Matrix4x4f ComputeGUIClipTextureMatrix(const Rectf& rect)
{
    Matrix4x4f m;
    m.SetIdentity();
    // Without area (or with NaN extents) everything lands on the transparent border texel at 0.
    const bool hasArea = rect.width > 0.0F && rect.height > 0.0F;
    // The rectangle's width maps onto 0.875 and its left edge onto 0.0625. For Rectf(10, 20, 100,
    // 50), sx = 0.00875 and the x offset is 0.0625 - 0.0875 = -0.025, so x = 10 gives 0.0625 and x
    // = 110 gives 0.9375. These are the outer edges of texels 1 to 14, which ClipTexel makes
    // opaque.
    const float sx = hasArea ? 0.875F / rect.width : 0.0F;
    const float sy = hasArea ? 0.875F / rect.height : 0.0F;
    m.m_Data[0] = sx;
    m.m_Data[5] = sy;
    // With the z scale zeroed and the z translation set to 1, the third coordinate comes out as 1
    // for every position.
    m.m_Data[10] = 0.0F;
    m.m_Data[12] = hasArea ? 0.0625F - rect.x * sx : 0.0F;
    m.m_Data[13] = hasArea ? 0.0625F - rect.y * sy : 0.0F;
    m.m_Data[14] = 1.0F;
    m.m_Data[15] = 1.0F;
    return m;
}

void ApplyGUIClipTextureMatrix(const Rectf& rect)
{
    // Kept across calls; once a lookup has produced a non-negative index, later calls skip the
    // lookup.
    static int s_Index = -1;
    if (s_Index < 0 && !FindBuiltinMatrixValueParam("_GUIClipTextureMatrix", s_Index))
        return;
    // Without a device the matrix is not stored.
    if (GfxDevice* device = GfxDeviceInstance())
        device->GetBuiltinParamValues().matrices[s_Index] = ComputeGUIClipTextureMatrix(rect);
}

void CleanupGUIStyleResources()
{
    // Only the handles are cleared; the next getter or InitializeGUIClipTexture call makes new
    // objects.
    s_ClipMaterial = PPtr<Vezud::Material>();
    s_BlitMaterial = PPtr<Vezud::Material>();
    s_ClipTextMaterial = PPtr<Vezud::Material>();
    s_ClipTexture = PPtr<Texture2D>();
}
