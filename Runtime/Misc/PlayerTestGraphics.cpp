// The graphics device for the loop tests, in a unit of its own: the device's and the transform's headers
// both declare the scale kinds.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerSettings.h"

bool StartTestGraphicsDevice()
{
    SetGfxDeviceCreationHook(&CreateGfxDeviceGLES);
    return InitializeGfxDevice(GetPlayerStartupColorSpace());
}

void StopTestGraphicsDevice()
{
    CleanupGfxDevice();
    SetGfxDeviceCreationHook(nullptr);
}
