#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Math/Color.h"

class Flare;

// A flare placed on a game object: at its position, or infinitely far away against its +Z axis when directional.
// It holds a flare slot while enabled and active.
class LensFlare : public Behaviour
{
    DECLARE_OBJECT_CLASS(LensFlare, Behaviour, 123, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    LensFlare(MemoryLabel label, ObjectCreationMode mode);
    ~LensFlare() override;

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Hands the flare's current place and settings to its slot.
    void UpdateFlare();

    int GetHandle() const { return m_Handle; }
    PPtr<Flare> GetFlare() const { return m_Flare; }
    void SetFlare(PPtr<Flare> flare) { m_Flare = flare; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float brightness) { m_Brightness = brightness; }
    UInt32 GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(UInt32 layers) { m_IgnoreLayers.m_Bits = layers; }
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool directional) { m_Directional = directional; }

private:
    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color;
    float m_Brightness;
    // Colliders on these layers do not hide the flare.
    BitField m_IgnoreLayers;
    bool m_Directional;
    int m_Handle;
};

// Marks a camera that draws lens flares: while enabled its camera has a brightness list in the flare manager.
class FlareLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(FlareLayer, Behaviour, 124, false)
public:
    FlareLayer(MemoryLabel label, ObjectCreationMode mode);
    ~FlareLayer() override;

    // Empties the flare manager at the engine's shut-down.
    static void CleanupClass();

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The camera registered, kept so that its list goes even when the camera went first.
    int m_CameraID;
};
