#pragma once

#include <vector>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class ParticleEmitter;

// Texture-sheet animation of the particles: the sheet's tiles and how often a particle's life plays it.
struct UVAnimation
{
    int xTile = 1;
    int yTile = 1;
    float cycles = 1.0f;

    DECLARE_SERIALIZE_TYPE_NO_PPTR(UVAnimation)
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile", kScriptField);
        transfer.Transfer(yTile, "y Tile", kScriptField);
        transfer.Transfer(cycles, "cycles", kScriptField);
    }
};

// Draws the legacy particles of the emitter on its game object, one quad each, written in camera space into
// the dynamic vertex buffer: billboards (optionally sorted far to near), quads stretched along the velocity,
// or squares in a horizontal or vertical plane, each with one frame of a texture sheet.
class ParticleRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleRenderer, Renderer, 26, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum RenderMode
    {
        kBillboard = 0,
        kStretch3D = 1, // forward along the velocity
        kSortedBillboard = 2,
        kStretched = 3, // backward along the velocity
        kHorizontalBillboard = 4,
        kVerticalBillboard = 5,
    };

    ParticleRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleRenderer() override;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void UpdateTransformInfo() override;
    void RefreshSceneRegistration() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    void BuildUVTable();
    const std::vector<Rectf>& GetUVTable() const { return m_UVFrames; }

    void SetRenderMode(int mode) { m_StretchParticles = mode; }
    void SetLengthScale(float scale) { m_LengthScale = scale; }
    void SetVelocityScale(float scale) { m_VelocityScale = scale; }
    void SetCameraVelocityScale(float scale) { m_CameraVelocityScale = scale; }
    void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }
    void SetUVAnimation(int xTile, int yTile, float cycles);

    // One drawn vertex: position, normal, colour, first texture coordinate (channel mask 15).
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        ColorRGBA color;
        float u, v;
    };
    // Writes the quads of the emitter's particles as the camera sees them through the model-view matrix;
    // answers the quad count. The sorted mode reorders the emitter's list.
    size_t GenerateQuads(ParticleEmitter& emitter, Camera& camera, const Matrix4x4f& modelView,
                         const Vector3f& cameraVelocity, Vertex* out);

    static void CleanupClass();

private:
    ParticleEmitter* GetEmitter();

    int m_StretchParticles = kBillboard;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    float m_MaxParticleSize = 0.25f;
    UVAnimation m_UVAnimation;
    float m_CameraVelocityScale = 0.0f;
    std::vector<Rectf> m_UVFrames;
};
static_assert(sizeof(ParticleRenderer::Vertex) == 36, "particle vertices are 36 bytes");
