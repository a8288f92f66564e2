// Internal calls of VezudEngine.Texture2D.

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The texture behind `this` when scripts may touch its pixels; else null with the exception pending.
Texture2D* RequireReadable(MonoObject* self)
{
    // A missing native texture is returned as null, with whatever RequireNativeObject does; only
    // an existing unreadable texture raises here.
    Texture2D* texture = RequireNativeObject<Texture2D>(self);
    if (texture != nullptr && !texture->IsReadable())
    {
        RaiseVezudException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture->GetName().c_str());
        return nullptr;
    }
    return texture;
}

// Creates a native texture and binds it to the managed object under construction. On invalid
// parameters the texture is destroyed and an exception is raised, leaving `self` unbound.
void Texture2D_Internal_Create(MonoObject* self, int width, int height, int format, MonoBoolean mipmap,
                               MonoBoolean linear)
{
    Texture2D* texture = ProduceObject<Texture2D>(0, kMemTexture);
    if (texture == nullptr)
        return;
    texture->ResetToDefaults();
    // A true mipmap flag becomes Texture2D::kMipmapMask; false passes 0.
    if (!texture->InitTexture(width, height, format, ScriptingBoolToBool(mipmap) ? Texture2D::kMipmapMask : 0, 1))
    {
        // Destroyed before raising, so a failed creation leaves no native object behind.
        Object::DestroyAndUnpersist(texture);
        RaiseVezudException("Failed to create texture because of invalid parameters.");
        return;
    }
    const UInt16 linearFlag = UInt16(linear);
    // Maps linear to the color space value. linear 0 gives 1 - 0 = 1, linear 1 gives 1 - 1 = 0,
    // and any value above 1 gives 0.
    texture->SetColorSpace(linearFlag <= 1 ? 1 - linearFlag : 0);
    // The wrapper is connected only after initialization has succeeded.
    ConnectScriptingWrapperToObject(self, texture);
    texture->OnAfterLoad(4);
}

ColorRGBAf Texture2D_GetPixel(MonoObject* self, int x, int y)
{
    Texture2D* texture = RequireReadable(self);
    // Returns transparent black (0, 0, 0, 0) when the texture is missing or unreadable, with any
    // exception left pending.
    return texture != nullptr ? texture->GetPixel(0, x, y) : ColorRGBAf(0, 0, 0, 0);
}

ColorRGBAf Texture2D_GetPixelBilinear(MonoObject* self, float u, float v)
{
    Texture2D* texture = RequireReadable(self);
    // Samples mip level 0 only.
    return texture != nullptr ? texture->GetPixelBilinear(0, u, v) : ColorRGBAf(0, 0, 0, 0);
}

void Texture2D_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, const ColorRGBAf* color)
{
    // Writes to mip level 0 only; the color is read only for a readable texture.
    if (Texture2D* texture = RequireReadable(self))
        texture->SetPixel(0, x, y, *color);
}

// Null for a block whose size is negative or does not fit 32 bits.
MonoArray* Texture2D_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, int mipLevel)
{
    Texture2D* texture = RequireReadable(self);
    if (texture == nullptr || blockWidth < 0 || blockHeight < 0)
        return nullptr;
    // The product is computed in 64 bits so it cannot overflow. For example, 65536 × 65536 =
    // 4294967296 exceeds 0x7FFFFFFF and returns null.
    const UInt64 count = UInt64(blockWidth) * UInt64(blockHeight);
    if (count > 0x7FFFFFFFu)
        return nullptr;
    ScriptingManager* scripting = GetScriptingManager();
    MonoClass* colorClass = scripting != nullptr ? scripting->GetCommonClasses().color : nullptr;
    // Without the managed Color class no array can be made, so null is returned.
    if (colorClass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), colorClass, uintptr_t(count));
    // A zero-area block returns an empty array without reading the texture.
    if (array == nullptr || count == 0)
        return array;
    // Pixels are written straight into the array's element storage, addressed as ColorRGBAf.
    texture->GetPixels(x, y, blockWidth, blockHeight, mipLevel, mono_array_addr(array, ColorRGBAf, 0));
    return array;
}

void Texture2D_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors,
                         int mipLevel)
{
    Texture2D* texture = RequireReadable(self);
    if (texture == nullptr)
        return;
    if (colors == nullptr)
    {
        // A null colors array raises NullReferenceException; no pixels change.
        RaiseNullReferenceException(nullptr);
        return;
    }
    // The array length is passed alongside the block size; an empty array passes a null pointer
    // instead of an element address.
    const int count = GetScriptingArrayLength(colors);
    texture->SetPixels(x, y, blockWidth, blockHeight, count,
                       count > 0 ? mono_array_addr(colors, ColorRGBAf, 0) : nullptr, mipLevel, 0);
}

void Texture2D_Apply(MonoObject* self, MonoBoolean updateMipmaps, MonoBoolean makeNoLongerReadable)
{
    // Applying also requires a readable texture; otherwise the exception from RequireReadable
    // stays pending.
    if (Texture2D* texture = RequireReadable(self))
        texture->Apply(ScriptingBoolToBool(updateMipmaps), ScriptingBoolToBool(makeNoLongerReadable));
}

void Texture2D_INTERNAL_CALL_ReadPixels(MonoObject* self, const Rectf* source, int destinationX, int destinationY,
                                        MonoBoolean recalculateMipmaps)
{
    Texture2D* texture = RequireReadable(self);
    if (texture == nullptr)
        return;
    GfxDevice* device = GfxDeviceInstance();
    // Flips only when a device exists and reports a flipped render target.
    const bool flip = device != nullptr && device->IsRenderTargetFlipped();
    // Rect fields are truncated by the int cast, so x = 10.7 reads from column 10.
    texture->ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destinationX,
                        destinationY, flip, ScriptingBoolToBool(recalculateMipmaps));
}

MonoArray* Texture2D_EncodeToPNG(MonoObject* self)
{
    Texture2D* texture = RequireReadable(self);
    if (texture == nullptr)
        return nullptr;
    std::vector<UInt8> buffer;
    // A failed encoding returns null without raising.
    if (!texture->EncodeToPNG(buffer))
        return nullptr;
    // The byte array is sized to the encoded length; the copy is skipped when the buffer is empty.
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(buffer.size()));
    if (array != nullptr && !buffer.empty())
        std::memcpy(mono_array_addr(array, UInt8, 0), buffer.data(), buffer.size());
    return array;
}
} // namespace

// Registers the nine Texture2D calls defined above.
void RegisterTexture2DBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Texture2D, Internal_Create);
    VEZUD_BIND_INTERNAL_CALL(Texture2D, GetPixel);
    VEZUD_BIND_INTERNAL_CALL(Texture2D, GetPixelBilinear);
    VEZUD_BIND_INTERNAL_CALL(Texture2D, INTERNAL_CALL_SetPixel);
    VEZUD_BIND_INTERNAL_CALL(Texture2D, GetPixels);
    VEZUD_BIND_INTERNAL_CALL(Texture2D, SetPixels);
    VEZUD_BIND_INTERNAL_CALL(Texture2D, Apply);
    VEZUD_BIND_INTERNAL_CALL(Texture2D, INTERNAL_CALL_ReadPixels);
    VEZUD_BIND_INTERNAL_CALL(Texture2D, EncodeToPNG);
}
