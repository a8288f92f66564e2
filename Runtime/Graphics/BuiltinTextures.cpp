/*
 * Generates the engine's built-in textures from per-pixel functions and binds them to the device's
 * built-in texture slots. CreateBuiltinTextures destroys any earlier set and creates each Kind
 * through Generate, which records the instance ID in g_Textures. Lookups go through Made, which
 * turns an ID back into a live Texture2D, so a texture destroyed elsewhere reads as missing. The
 * set is remade only for a different device or when one of them is missing.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Xorshift128Random.h"

namespace
{
enum Kind
{
    kFlatNormal,
    kWhite,
    kBlack,
    kRandomRotation,
    kRed,
    kGrey,
    kRamp,
    kAttenuation,
    kFalloff,
    kDefault2D,
    kKindCount
};

// Instance IDs indexed by Kind; 0 means not made.
SInt32 g_Textures[kKindCount] = {};
int g_Default2DTextureID = 0;
// Used only for comparison, to tell whether the current device is the one the set was made on.
const GfxDevice* g_MadeOn = nullptr;

Xorshift128Random& RotationRandom()
{
    // A single generator with a fixed seed. Its sequence continues across rebuilds, so a second
    // set gets different rotations.
    static Xorshift128Random random(0);
    return random;
}

Texture2D* Made(Kind kind)
{
    // Null both when no ID is recorded and when the ID no longer resolves to a Texture2D.
    return g_Textures[kind] != 0 ? dynamic_cast<Texture2D*>(InstanceIDToObject(g_Textures[kind])) : nullptr;
}

bool AllMade()
{
    for (int kind = 0; kind < kKindCount; ++kind)
        if (Made(Kind(kind)) == nullptr)
            return false;
    return true;
}

void Fill(UInt8* pixel, UInt8 r, UInt8 g, UInt8 b, UInt8 a)
{
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

UInt8 UnitToByte(float value)
{
    value = value < 0.0F ? 0.0F : value > 1.0F ? 1.0F : value;
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5, which gives 128.
    return UInt8(value * 255.0F + 0.5F);
}

// The lights' attenuation curve the falloff lookup is filled with.
float (*g_Attenuation)(float) = nullptr;

void FlatNormal(int, int, int, int, UInt8* p)
{
    Fill(p, 127, 127, 255, 127);
}
void White(int, int, int, int, UInt8* p)
{
    Fill(p, 255, 255, 255, 255);
}
void Black(int, int, int, int, UInt8* p)
{
    Fill(p, 0, 0, 0, 0);
}
void Red(int, int, int, int, UInt8* p)
{
    Fill(p, 255, 0, 0, 0);
}
void Grey(int, int, int, int, UInt8* p)
{
    Fill(p, 127, 127, 127, 127);
}
void DefaultGrey(int, int, int, int, UInt8* p)
{
    Fill(p, 128, 128, 128, 128);
}
void Ramp(int x, int, int, int, UInt8* p)
{
    Fill(p, UInt8(x), UInt8(x), UInt8(x), UInt8(x));
}
void RandomRotation(int, int, int, int, UInt8* p)
{
    // The low 23 bits, scaled by 2^-23, give a fraction in [0, 1), which is turned into an angle
    // in [0, 2π).
    const float angle = float(RotationRandom().NextUInt32() & 0x7FFFFF) * (1.0F / 8388608.0F) * 2.0F * 3.14159265F;
    const float c = std::cos(angle), s = std::sin(angle);
    Fill(p, UnitToByte(0.5F + c * 0.5F), UnitToByte(0.5F - s * 0.5F), UnitToByte(0.5F + s * 0.5F),
         UnitToByte(0.5F + c * 0.5F));
}
void Attenuation(int x, int y, int, int, UInt8* p)
{
    // The 64 x 64 map is centred on texel (32, 32) with radius 32. The centre gives 255, and (0,
    // 32) has d = 1, which gives 0, as does everything outside the circle.
    const float dx = float(x - 32) / 32.0F, dy = float(y - 32) / 32.0F;
    const float d = dx * dx + dy * dy;
    *p = d <= 1.0F ? UInt8(std::floor((1.0F - d) * 255.0F + 0.5F)) : 0;
}
void Falloff(int x, int, int width, int, UInt8* p)
{
    *p = g_Attenuation != nullptr ? UnitToByte(g_Attenuation(float(x) / float(width))) : 0;
}

Texture2D* Generate(Kind kind, int width, int height, int format, TextureGenerator generate, bool mipChain, bool clamp)
{
    Texture2D* texture = CreateGeneratedTexture2D(width, height, format, generate, mipChain);
    if (texture != nullptr && clamp)
        texture->SetWrapMode(kTexWrapClamp);
    // A failed creation records 0, so Made reports the kind as missing and AllMade forces a
    // rebuild on the next call.
    g_Textures[kind] = texture != nullptr ? texture->GetInstanceID() : 0;
    return texture;
}

// A device slot and the built-in vector that holds its texel size.
void BindSlot(GfxDevice& device, int slot, int texelSizeVector, Texture2D* texture)
{
    // A failed texture leaves the slot as it was instead of binding null.
    if (texture != nullptr)
        device.GetBuiltinParamValues().textures[slot].SetTexture(texture, nullptr, texelSizeVector);
}
} // namespace

Texture2D* CreateGeneratedTexture2D(int width, int height, int format, TextureGenerator generate, bool mipChain)
{
    Texture2D* texture = ProduceObject<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->OnAfterLoad(0);
    texture->SetHideFlags(13);
    texture->GetSettings().m_Aniso = 0;
    // If the texture cannot be initialised, the half-made object is destroyed so nothing is left
    // behind.
    if (!texture->InitTexture(width, height, format, mipChain ? Texture2D::kMipmapMask : 0))
    {
        DestroyObjectImmediate(texture);
        return nullptr;
    }
    // Only Alpha8 is treated as one byte per pixel; every other format is written as four bytes.
    const int pixelSize = format == kTexFormatAlpha8 ? 1 : 4;
    UInt8* data = texture->GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            generate(x, y, width, height, data + (size_t(y) * size_t(width) + size_t(x)) * size_t(pixelSize));
    if (mipChain)
        texture->Reupload();
    else
        texture->UploadUnchanged();
    return texture;
}

void CreateBuiltinTextures(float (*attenuation)(float))
{
    // The curve is stored before the early return, but a kept set's falloff texture is not
    // refilled with it.
    g_Attenuation = attenuation;
    GfxDevice* device = GfxDeviceInstance();
    // The set is kept only when it was made on this same device and every kind still resolves.
    if (device == nullptr || (device == g_MadeOn && AllMade()))
        return;
    // Old textures are destroyed first so a rebuild never leaves two copies alive.
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        if (Texture2D* old = Made(Kind(kind)))
            DestroyObjectImmediate(old);
        g_Textures[kind] = 0;
    }
    g_MadeOn = device;

    // Device slots (white ... vezud_RandomRotation16) and their texel-size vectors.
    BindSlot(*device, 7, 70, Generate(kFlatNormal, 4, 4, kTexFormatRGBA32, &FlatNormal, false, false));
    BindSlot(*device, 0, 63, Generate(kWhite, 4, 4, kTexFormatRGBA32, &White, false, false));
    Texture2D* black = Generate(kBlack, 4, 4, kTexFormatRGBA32, &Black, false, false);
    BindSlot(*device, 1, 64, black);
    // The black texture also fills the four slots from 8 on, with texel-size vectors from 71 on.
    for (int lightmap = 0; lightmap < 4; ++lightmap)
        BindSlot(*device, 8 + lightmap, 71 + lightmap, black);
    BindSlot(*device, 13, 78, Generate(kRandomRotation, 16, 16, kTexFormatRGBA32, &RandomRotation, false, false));
    // Red is the only built-in created with a mip chain, so it goes through Reupload.
    BindSlot(*device, 2, 65, Generate(kRed, 4, 4, kTexFormatRGBA32, &Red, true, false));
    Texture2D* grey = Generate(kGrey, 4, 4, kTexFormatRGBA32, &Grey, false, false);
    BindSlot(*device, 3, 66, grey);
    BindSlot(*device, 4, 67, grey);
    Texture2D* ramp = Generate(kRamp, 256, 2, kTexFormatRGBA32, &Ramp, false, true);
    BindSlot(*device, 5, 68, ramp);
    BindSlot(*device, 6, 69, ramp);
    // The attenuation and falloff textures are bound to no slot; callers fetch them through their
    // getters.
    Generate(kAttenuation, 64, 64, kTexFormatAlpha8, &Attenuation, false, true);
    Generate(kFalloff, 1024, 1, kTexFormatAlpha8, &Falloff, false, true);
    Texture2D* fallback = Generate(kDefault2D, 16, 16, kTexFormatRGBA32, &DefaultGrey, false, false);
    g_Default2DTextureID = fallback != nullptr ? fallback->GetTextureID() : 0;
}

int GetDefaultTextureID(int dimension)
{
    // Only dimensions 2 and 5 have a default. The check through Made keeps a stale ID from being
    // returned after the texture is destroyed.
    if ((dimension != 2 && dimension != 5) || Made(kDefault2D) == nullptr)
        return 0;
    return g_Default2DTextureID;
}

Texture2D* GetWhiteTexture()
{
    return Made(kWhite);
}

int GetBlackTextureID()
{
    const Texture2D* black = Made(kBlack);
    return black != nullptr ? black->GetTextureID() : 0;
}

Texture2D* GetAttenuationTexture()
{
    return Made(kAttenuation);
}

Texture2D* GetFalloffTexture()
{
    return Made(kFalloff);
}
