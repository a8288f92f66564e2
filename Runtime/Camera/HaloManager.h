#pragma once

#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

namespace Vezud
{
class Material;
}

// One halo as drawn: a glow around a world position.
struct HaloRecord
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    ColorRGBA color = ColorRGBA(0, 0, 0, 255);
    float size = 1.0f;
    int handle = 0;
    // 1 << the owner's layer.
    int layerMask = 1;
};

// A halo's vertex: position, colour and first texture coordinate.
struct HaloVertex
{
    Vector3f position;
    ColorRGBA color;
    Vector2f uv;
};

// The level's halos (those of lights and of halo components), drawn in one batch when a camera reaches queue 3000:
// each is a square of eight triangles around a centre raised toward the camera, textured with "_HaloFalloff".
// Records stay in handle order. Main thread.
class HaloManager : public LevelGameManager, public Renderable
{
    DECLARE_OBJECT_CLASS(HaloManager, LevelGameManager, 127, false)
public:
    // 21 vertices a halo keep one chunk below 65,536 vertices.
    static constexpr int kMaxHalos = 3120;
    static constexpr int kVerticesPerHalo = 21;
    static constexpr int kQueue = 3000;

    HaloManager(MemoryLabel label, ObjectCreationMode mode);
    ~HaloManager() override;

    void OnAfterLoad(int mode) override;
    void Render(int queue) override;

    // 1 on an empty list, else the last handle + 1.
    int AddHalo();
    // Handles without a record are ignored.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA color, float size, int layerMask);
    void DeleteHalo(int handle);
    const std::vector<HaloRecord>& GetHalos() const { return m_Halos; }

    // Writes the halos the camera sees (at most kMaxHalos) as one strip; returns how many were written.
    static int WriteHalos(const HaloRecord* halos, int count, const Matrix4x4f& worldToCamera, UInt32 cullingMask,
                          HaloVertex* out);

private:
    std::vector<HaloRecord> m_Halos;
};

// The level's halo manager (slot 20); null when the level has none.
HaloManager* GetHaloManagerPtr();
// The halo material made from "Internal-Halo.shader" on the first draw that has halos; null while the shader is
// missing (tried again at the next draw).
Vezud::Material* GetHaloMaterial();

// A halo placed on a game object: colour and half-width in world units. It holds a record while enabled and
// active; moving it does not move the record.
class Halo : public Behaviour
{
    DECLARE_OBJECT_CLASS(Halo, Behaviour, 122, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    Halo(MemoryLabel label, ObjectCreationMode mode);
    ~Halo() override;

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetHandle() const { return m_Handle; }
    ColorRGBA GetColor() const { return m_Color; }
    void SetColor(ColorRGBA color) { m_Color = color; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }

private:
    void UpdateRecord();

    ColorRGBA m_Color;
    float m_Size;
    int m_Handle;
};

// Marks a camera that draws halos; it does nothing itself.
class HaloLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(HaloLayer, Behaviour, 125, false)
public:
    HaloLayer(MemoryLabel label, ObjectCreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}
};
