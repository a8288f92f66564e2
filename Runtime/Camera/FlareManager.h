#pragma once

#include <map>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Types.h"

class Camera;
class Flare;
namespace Vezud
{
class Material;
}

// One placed flare: where it is, what it draws and which colliders may hide it.
struct FlareSlot
{
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // A directional flare's direction.
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    // Instance ID of the flare asset; 0 for none.
    int flare = 0;
    // 1 << the owner's layer.
    UInt32 layerMask = 0xFFFFFFFFu;
    UInt32 ignoreLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    bool directional = false;
    bool used = true;
};

// Every active flare (of lens-flare components and lights) in reusable slots, and per camera with a flare layer
// one brightness in [0, 1] per slot that fades toward whether the flare is seen. Cameras are kept by instance ID.
// Main thread.
class FlareManager
{
public:
    // The process-wide manager.
    static FlareManager& Get();

    // The first free slot, or a new one; its brightness starts at 0 for every camera.
    int AddFlare();
    // Slots outside the list are ignored.
    void UpdateFlare(int slot, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, UInt32 layerMask, UInt32 ignoreLayers);
    // The record stays for reuse.
    void DeleteFlare(int slot);
    // Starts the camera's list at 0 for every slot, replacing an earlier one.
    void AddCamera(int cameraID);
    void RemoveCamera(int cameraID);

    // Fades the current camera's brightnesses toward the flares' visibility: in at 3 a second, out at 1.5.
    void Update();
    // Draws the current camera's visible flares in view space after its scene.
    void RenderFlares();

    const std::vector<FlareSlot>& GetSlots() const { return m_Slots; }
    // Null for a camera without a list.
    const std::vector<float>* GetBrightness(int cameraID) const;
    // Back to no slots and no cameras; the engine's shut-down calls it.
    void Clear();

private:
    std::map<int, std::vector<float>> m_Brightness;
    std::vector<FlareSlot> m_Slots;
};

// The flare material made from "Internal-Flare.shader" on the first draw that has flares; null while the shader is
// missing (tried again at the next draw).
Vezud::Material* GetFlareMaterial();
