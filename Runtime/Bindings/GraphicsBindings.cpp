// Internal calls of VezudEngine.Graphics.

#include <cstring>

#include "Runtime/Bindings/LastSetPassState.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Mesh/DrawingServiceAliases.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Where the runtime placed the fields of InternalDrawTextureArguments, read once from the class.
struct DrawTextureFields
{
    // An offset of -1 means the field was not found; the borders are kept in left, right, top,
    // bottom order.
    int screenRect = -1, texture = -1, sourceRect = -1, borders[4] = {-1, -1, -1, -1}, color = -1, material = -1;
    bool valid = false;
};

// The lookup runs at most once, and every later call gets the same result, even when that result
// is invalid.
const DrawTextureFields& GetDrawTextureFields()
{
    static DrawTextureFields fields;
    static bool looked = false;
    if (looked)
        return fields;
    // Set before the lookup, so a failed lookup is neither retried nor logged a second time.
    looked = true;
    MonoManager* manager = GetMonoManagerIfExists();
    // The class is looked up in the image that holds the engine's Object class, under the
    // VezudEngine namespace.
    MonoClass* engineObject = manager != nullptr ? manager->GetCommonClasses().engineObject : nullptr;
    MonoClass* klass = engineObject != nullptr ? mono_class_from_name(mono_class_get_image(engineObject), "VezudEngine",
                                                                      "InternalDrawTextureArguments")
                                               : nullptr;
    if (klass == nullptr)
    {
        ErrorString("Graphics.DrawTexture: the managed InternalDrawTextureArguments is missing");
        return fields;
    }
    const auto offset = [&](const char* name) { return ValueTypeFieldOffset(klass, name); };
    fields.screenRect = offset("screenRect");
    fields.texture = offset("texture");
    fields.sourceRect = offset("sourceRect");
    fields.borders[0] = offset("leftBorder");
    fields.borders[1] = offset("rightBorder");
    fields.borders[2] = offset("topBorder");
    fields.borders[3] = offset("bottomBorder");
    fields.color = offset("color");
    fields.material = offset("mat");
    // The layout counts as valid only when all nine offsets were found.
    fields.valid = fields.screenRect >= 0 && fields.texture >= 0 && fields.sourceRect >= 0 && fields.borders[0] >= 0 &&
                   fields.borders[1] >= 0 && fields.borders[2] >= 0 && fields.borders[3] >= 0 && fields.color >= 0 &&
                   fields.material >= 0;
    if (!fields.valid)
        ErrorString("Graphics.DrawTexture: the managed InternalDrawTextureArguments is missing a field");
    return fields;
}

// Copying the bytes out reads a field at any offset without relying on its alignment.
template <class T> T Read(const char* record, int offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof(T));
    return value;
}

// The arguments point at the managed struct's data, and each field is read at its looked-up
// offset. A bad layout or null arguments draws nothing, and the error was logged once during the
// lookup.
void Graphics_DrawTexture(const void* arguments)
{
    const DrawTextureFields& fields = GetDrawTextureFields();
    if (!fields.valid || arguments == nullptr)
        return;
    const char* record = static_cast<const char*>(arguments);
    Texture* texture = ScriptingObjectToNative<Texture>(Read<MonoObject*>(record, fields.texture));
    Vezud::Material* material = ScriptingObjectToNative<Vezud::Material>(Read<MonoObject*>(record, fields.material));
    // The borders are passed in left, right, top, bottom order, as they were looked up.
    DrawGUITexture(Read<Rectf>(record, fields.screenRect), texture, Read<Rectf>(record, fields.sourceRect),
                   Read<int>(record, fields.borders[0]), Read<int>(record, fields.borders[1]),
                   Read<int>(record, fields.borders[2]), Read<int>(record, fields.borders[3]),
                   Read<ColorRGBA>(record, fields.color), material);
}

void Graphics_Blit(MonoObject* source, MonoObject* destination)
{
    // A plain copy with no material.
    ImageFilters::BlitCopy(ScriptingObjectToNative<Texture>(source),
                           ScriptingObjectToNative<RenderTexture>(destination));
}

void Graphics_Internal_BlitMaterial(MonoObject* source, MonoObject* destination, MonoObject* material, int pass,
                                    MonoBoolean setRenderTarget)
{
    Vezud::Material* native = ScriptingObjectToNative<Vezud::Material>(material);
    // Only the material is checked here; the source and destination go on as converted.
    if (native == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::Blit(ScriptingObjectToNative<Texture>(source), ScriptingObjectToNative<RenderTexture>(destination),
                       native, pass, ScriptingBoolToBool(setRenderTarget));
}

void Graphics_Internal_BlitMultiTap(MonoObject* source, MonoObject* destination, MonoObject* material,
                                    MonoArray* offsets)
{
    Vezud::Material* native = ScriptingObjectToNative<Vezud::Material>(material);
    if (native == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    // A null offsets array counts as zero taps and passes a null pointer.
    const int count = offsets != nullptr ? GetScriptingArrayLength(offsets) : 0;
    // Element 0's address lets the managed Vector2 array be read in place as Vector2f values.
    const Vector2f* first =
        count > 0 ? reinterpret_cast<const Vector2f*>(mono_array_addr_with_size(offsets, sizeof(Vector2f), 0))
                  : nullptr;
    ImageFilters::BlitMultiTap(ScriptingObjectToNative<Texture>(source),
                               ScriptingObjectToNative<RenderTexture>(destination), native, first, count);
}

void Graphics_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* mesh, const Matrix4x4f* matrix, int subset)
{
    // Drawing depends on the state left by the most recent SetPass. The dynamic_cast checks that
    // its instance ID still names a live Shader, and channels must have been recorded too.
    const LastSetPassState& last = GetLastSetPassState();
    Object* shader = InstanceIDToObject(last.shaderInstanceID);
    if (shader == nullptr || dynamic_cast<Shader*>(shader) == nullptr || last.channels == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return;
    }
    if (Mesh* native = RequireNativeObject<Mesh>(mesh))
        DrawMeshWithChannels(*last.channels, *native, *matrix, subset);
}
} // namespace

void RegisterGraphicsBindings()
{
    // Each managed Graphics call is registered to the function above with the same name.
    VEZUD_BIND_INTERNAL_CALL(Graphics, Blit);
    VEZUD_BIND_INTERNAL_CALL(Graphics, Internal_BlitMaterial);
    VEZUD_BIND_INTERNAL_CALL(Graphics, Internal_BlitMultiTap);
    VEZUD_BIND_INTERNAL_CALL(Graphics, DrawTexture);
    VEZUD_BIND_INTERNAL_CALL(Graphics, INTERNAL_CALL_Internal_DrawMeshNow2);
}
