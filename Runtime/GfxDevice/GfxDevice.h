#pragma once

#include <map>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"

struct GLESDeviceState;
struct GraphicsCaps;

// The values of the built-in shader parameters, addressed by property ID.
struct BuiltinShaderParamValues
{
    enum
    {
        kVectorCount = 79,
        kMatrixCount = 12,
        kFirstLightPosition = 4,
        kLightPositionCount = 4
    };
    Vector4f vectors[kVectorCount];
    Matrix4x4f matrices[kMatrixCount];

    // All zero, except the first component of the four light positions, which is 1.
    void Reset();
};

// The one graphics device, on OpenGL ES 1.1 fixed function. Every setter compares the request with its shadow
// of the GL state and calls GL only for what changed. Main thread only.
class GfxDevice
{
public:
    GfxDevice();
    ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Capabilities of the current context into caps; called before the device is constructed.
    static void ProbeCapabilities(GraphicsCaps& caps);

    void InvalidateState();

    // Matrices (column-major). The device leaves GL_MODELVIEW current outside its own calls.
    void SetViewMatrix(const Matrix4x4f& matrix);
    void SetWorldMatrix(const Matrix4x4f& matrix);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // SetWorldMatrix, then the normal handling and mirroring from the TransformType bits.
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
    const Matrix4x4f& GetViewMatrix() const;
    const Matrix4x4f& GetWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    // mode 0: none, 2: rescale, other: normalise.
    void SetNormalizationAndFlip(int mode, bool mirrored);
    // Set by the render-target code; flips the front face.
    void SetInvertProjectionCulling(bool invert);

    // Interned state objects, never null and never freed while the device lives.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& desc);
    const DeviceDepthState* CreateDepthState(const GfxDepthState& desc);
    const DeviceRasterState* CreateRasterState(const GfxRasterState& desc);
    void SetBlendState(const DeviceBlendState* state, float alphaRef);
    void SetDepthState(const DeviceDepthState* state);
    void SetRasterState(const DeviceRasterState* state);

    void SetColorMaterial(bool lightingOn, int colorMaterialMode);
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4],
                     float shininess);
    void SetAmbient(const float color[4]);
    void SetColor(const float color[4]);
    void SetLight(int index, const GfxVertexLight& light);
    void DisableLights(int firstLight);
    void SetFog(const GfxFogParams& fog);
    void DisableFog();

    void SetViewport(int x, int y, int width, int height);
    void GetViewport(int* outRect) const;
    void SetScissor(int x, int y, int width, int height);
    void DisableScissor();
    bool IsScissorEnabled() const;
    void GetScissor(int* outRect) const;

    void Clear(UInt32 clearFlags, const float color[4], float depth, int stencil);

    // Whether the active colour target is a depth-only surface (set by the render-target code).
    void SetActiveColorSurfaceDepthOnly(bool depthOnly) { m_ActiveColorSurfaceDepthOnly = depthOnly; }
    bool IsActiveColorSurfaceDepthOnly() const { return m_ActiveColorSurfaceDepthOnly; }

    // The immediate-mode vertex colour: bytes R, G, B, A.
    ColorRGBA GetImmediateColor() const;

    // Frame.
    void BeginFrame() {}
    void EndFrame() {}
    bool IsValidState() const { return true; }
    bool IsRenderTargetFlipped() const { return false; }
    void PresentFrame();
    void Finish();
    // Reads the rectangle of the bound framebuffer as RGBA bytes, rows bottom to top; false when GL refuses.
    bool GrabScreen(int x, int y, int width, int height, UInt8* rgba);
    void ResetFrameStats();
    void BeginFrameStats();
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }

private:
    void ApplyFrontFace();

    template <class T> struct BytesLess
    {
        bool operator()(const T& a, const T& b) const;
    };
    template <class Desc, class State>
    using StateMap = std::map<Desc, State, BytesLess<Desc>, STLAllocator<std::pair<const Desc, State>, kMemRenderer>>;

    GLESDeviceState* m_State;
    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;

    StateMap<GfxBlendState, DeviceBlendState> m_BlendStates;
    StateMap<GfxDepthState, DeviceDepthState> m_DepthStates;
    StateMap<GfxRasterState, DeviceRasterState> m_RasterStates;

    bool m_ActiveColorSurfaceDepthOnly = false;
};

// The framebuffer the screen renders into, which the render-target code binds to return to the screen; the
// shell sets it (-1 until then).
void SetDefaultFramebuffer(int framebuffer);
int GetDefaultFramebuffer();

// Which GL client arrays are enabled now, with the bits of a channel assignment's target mask; device creation
// clears it.
UInt32 GetClientArrayMask();
void SetClientArrayMask(UInt32 mask);

// The device instance; null before creation.
GfxDevice& GetGfxDevice();
GfxDevice* GfxDeviceInstance();
void SetGfxDeviceInstance(GfxDevice* device);
// A second registered device when one is set (never, on this platform), else the instance.
GfxDevice* GetRealGfxDevice();

inline void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    GfxDeviceInstance()->SetWorldMatrixAndType(matrix, transformType);
}

// Probes the capabilities of the current context into the global record and constructs the device.
GfxDevice* CreateGfxDeviceGLES();

// The shell's hook that creates window, view and context and then calls CreateGfxDeviceGLES.
typedef GfxDevice* (*GfxDeviceCreationHook)();
void SetGfxDeviceCreationHook(GfxDeviceCreationHook hook);

// The engine's device creation: clears the client-array mask, makes the shell hook's result the instance (also
// when null) and makes the colour space active (the player's start-up passes the player settings' choice); true
// when a device exists.
bool InitializeGfxDevice(int colorSpace);
// Destroys the instance.
void CleanupGfxDevice();
