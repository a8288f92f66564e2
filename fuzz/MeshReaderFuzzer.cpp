// Stored mesh bytes (raw or compressed) through the mesh reader and its validation, then everything that walks what was
// read: bounds, triangles and strips, normals, skin data, optimisation and the upload to the device's vertex buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/GLESRecorder.h"

namespace
{
struct Device
{
    GLESRecorder gl;
    GfxDevice* device = nullptr;
    Device()
    {
        device = VEZUD_NEW(GfxDevice, kMemRenderer)();
        SetGfxDeviceInstance(device);
    }
};

// Swallows log output: bad input is logged by design.
void Quiet(LogType, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Device s_Device;
    static bool s_Hooked = (SetConsoleHook(&Quiet, nullptr), true);
    (void)s_Hooked;
    s_Device.gl.Clear();
    Mesh mesh(kMemBaseObject, kCreateObjectDefault);
    ReadObjectFromBuffer(mesh, data, size);
    mesh.OnAfterLoad(0);

    mesh.RecalculateBounds();
    std::vector<UInt32> triangles;
    mesh.GetTriangles(triangles);
    UInt32 triangle[3];
    mesh.GetTriangle(UInt32(triangles.size() / 3 / 2), triangle);
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
        mesh.GetTriangleStrip(triangles, UInt32(s));
    mesh.GetBoneInfluences(1);
    mesh.GetBoneInfluences(2);
    mesh.GetMaxBoneIndex();
    mesh.GetBoneBounds();
    UInt32 missing = 0;
    mesh.GetSharedVBO(kAllShaderChannelsMask, missing);
    mesh.RecalculateNormals();
    mesh.Optimize();
    mesh.GetSharedVBO(kAllShaderChannelsMask, missing);
    return 0;
}
