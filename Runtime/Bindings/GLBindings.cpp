// Internal calls of VezudEngine.GL: immediate-mode drawing and the device's matrices.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The script's pushes of the view, world and projection matrices; they live for the process.
struct GLMatrixStacks
{
    // The three stacks are pushed and popped together, so each level holds one matching triple of
    // matrices.
    MatrixStack view;
    MatrixStack world;
    MatrixStack projection;
};

GLMatrixStacks& Stacks()
{
    // A function-local static, built on first use.
    static GLMatrixStacks stacks;
    return stacks;
}

GfxDevice* Device()
{
    return GfxDeviceInstance();
}

void GL_PushMatrix()
{
    GfxDevice* device = Device();
    // Without a device nothing is pushed.
    if (device == nullptr)
        return;
    GLMatrixStacks& stacks = Stacks();
    stacks.view.Push(device->GetViewMatrix());
    stacks.world.Push(device->GetWorldMatrix());
    stacks.projection.Push(device->GetProjectionMatrix());
}

void GL_PopMatrix()
{
    GLMatrixStacks& stacks = Stacks();
    // The stacks pop before the device check; the new tops are then loaded into the device.
    stacks.view.Pop();
    stacks.world.Pop();
    stacks.projection.Pop();
    GfxDevice* device = Device();
    if (device == nullptr)
        return;
    device->SetViewMatrix(stacks.view.GetMatrix());
    device->SetWorldMatrix(stacks.world.GetMatrix());
    device->SetProjectionMatrix(stacks.projection.GetMatrix());
}

void GL_LoadIdentity()
{
    if (GfxDevice* device = Device())
        device->SetViewMatrix(Matrix4x4f::identity);
}

void GL_LoadOrtho()
{
    if (Device() != nullptr)
        SetUnitOrthoProjection(-1.0f, 100.0f, false);
}

void GL_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix)
{
    if (GfxDevice* device = Device())
        device->SetProjectionMatrix(*matrix);
}

void GL_Begin(int mode)
{
    GfxPrimitiveType type;
    // Only modes 4, 5, 7 and 1 map to primitives; for example 7 becomes quads. Any other mode
    // raises and begins nothing.
    switch (mode)
    {
    case 4:
        type = kPrimitiveTriangles;
        break;
    case 5:
        type = kPrimitiveTriangleStrip;
        break;
    case 7:
        type = kPrimitiveQuads;
        break;
    case 1:
        type = kPrimitiveLines;
        break;
    default:
        RaiseVezudException("Invalid mode for GL.Begin");
        return;
    }
    if (GfxDevice* device = Device())
        device->ImmediateBegin(type);
}

void GL_End()
{
    if (GfxDevice* device = Device())
        device->ImmediateEnd();
}

void GL_Vertex3(float x, float y, float z)
{
    if (GfxDevice* device = Device())
        device->ImmediateVertex(x, y, z);
}

void GL_TexCoord2(float x, float y)
{
    if (GfxDevice* device = Device())
        device->ImmediateTexCoordAll(x, y);
}

void GL_MultiTexCoord2(int unit, float x, float y)
{
    if (GfxDevice* device = Device())
        device->ImmediateTexCoord(unit, x, y);
}

void GL_INTERNAL_CALL_Clear(MonoBoolean clearDepth, MonoBoolean clearColor, const ColorRGBAf* color)
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return;
    // The colour and depth flags are set independently, and clearing depth also clears stencil.
    // Depth clears to 1.0 and stencil to 0.
    UInt32 flags = 0;
    if (ScriptingBoolToBool(clearColor))
        flags |= kGfxClearColor;
    if (ScriptingBoolToBool(clearDepth))
        flags |= kGfxClearDepth | kGfxClearStencil;
    // The colour is always copied, even when only depth is cleared.
    const float rgba[4] = {color->r, color->g, color->b, color->a};
    device->Clear(flags, rgba, 1.0f, 0);
}

void GL_ClearWithSkybox(MonoBoolean clearDepth, MonoObject* camera)
{
    // The camera is resolved from its wrapper, and the result is passed through unchecked.
    ClearWithSkybox(ScriptingBoolToBool(clearDepth), ScriptingObjectToNative<Camera>(camera));
}
} // namespace

void RegisterGLBindings()
{
    // Each entry's member name matches a function above named GL_ followed by the member.
    VEZUD_BIND_INTERNAL_CALL(GL, Vertex3);
    VEZUD_BIND_INTERNAL_CALL(GL, TexCoord2);
    VEZUD_BIND_INTERNAL_CALL(GL, MultiTexCoord2);
    VEZUD_BIND_INTERNAL_CALL(GL, Begin);
    VEZUD_BIND_INTERNAL_CALL(GL, End);
    VEZUD_BIND_INTERNAL_CALL(GL, LoadOrtho);
    VEZUD_BIND_INTERNAL_CALL(GL, LoadIdentity);
    VEZUD_BIND_INTERNAL_CALL(GL, INTERNAL_CALL_LoadProjectionMatrix);
    VEZUD_BIND_INTERNAL_CALL(GL, PushMatrix);
    VEZUD_BIND_INTERNAL_CALL(GL, PopMatrix);
    VEZUD_BIND_INTERNAL_CALL(GL, INTERNAL_CALL_Clear);
    VEZUD_BIND_INTERNAL_CALL(GL, ClearWithSkybox);
}
