#pragma once

#include <map>

#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Utilities/LinkedList.h"

class GpuProgram;
class ImageReference;
class ShaderErrors;
struct GLESDeviceState;
struct GraphicsCaps;
namespace ShaderLab
{
class PropertySheet;
struct TextureBinding;
struct TextureBindingList;
} // namespace ShaderLab
struct RenderColorSurface;
struct RenderDepthSurface;
struct RenderSurfaceBase;

// The values of the built-in shader parameters, addressed by property ID.
struct BuiltinShaderParamValues
{
    enum
    {
        kVectorCount = 79,
        kMatrixCount = 12,
        kTextureCount = 14,
        kFirstLightPosition = 4,
        kLightPositionCount = 4
    };
    Vector4f vectors[kVectorCount];
    Matrix4x4f matrices[kMatrixCount];
    // The built-in textures' environments ("white" ... "vezud_RandomRotation16"), bound by whoever makes them.
    ShaderLab::TexEnv textures[kTextureCount];

    // Vectors and matrices all zero, except the first component of the four light positions, which is 1.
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

    // ---- Texture uploads. Names come from CreateTextureID; binding a fresh name makes the GL texture.
    // The whole mip chain from data (levels back to back in the format); levelsToSkip leading levels are left
    // out (never the last). Formats the device lacks are converted; levels it can neither take nor decode
    // upload magenta.
    void UploadTexture2D(int textureID, int dimension, const UInt8* data, int dataSize, int width, int height,
                         int format, int mipCount, int uploadFlags, int levelsToSkip, int lightmapFormat,
                         int colorSpace);
    // One rectangle of one level.
    void UploadTextureSubData2D(int textureID, const UInt8* data, int mipLevel, int x, int y, int width, int height,
                                int format);
    // Not on this device: each logs its message.
    void UploadTexture3D(int textureID, const UInt8* data, int width, int height, int depth, int format, int mipCount);
    void UploadTextureCube(int textureID, const UInt8* data, int faceDataSize, int size, int format, int mipCount);

    // ---- Render targets: one framebuffer object of the device, made when first needed.
    // Null when render textures or the format are unsupported.
    RenderColorSurface* CreateRenderColorSurface(int textureID, int width, int height, int flags, int format);
    RenderDepthSurface* CreateRenderDepthSurface(int textureID, int width, int height, int depthFormat);
    // Deletes the surface and nulls the slot; the active one switches back to the main framebuffer first.
    void DestroyRenderSurface(RenderColorSurface*& surface);
    void DestroyRenderSurface(RenderDepthSurface*& surface);
    // Only the first colour surface is used; both colour and depth must be given to draw into the framebuffer
    // object, anything else returns to the main framebuffer. True when the target changed.
    bool SetRenderTargets(int count, RenderColorSurface** colors, RenderDepthSurface* depth, int face);
    RenderColorSurface* GetActiveRenderColorSurface() const;
    RenderDepthSurface* GetActiveRenderDepthSurface() const;
    // The active colour surface's render-texture format, or the main framebuffer's.
    int GetCurrentTargetFormat() const;
    // That format when render textures of it are supported, else 0.
    int GetCurrentTargetFormatIfSupported() const;
    // False while a depth-format colour surface is active.
    bool IsColorTargetWritable() const;
    // Copies a rectangle of the current target into level 0 of the colour surface's texture.
    bool GrabIntoRenderTexture(RenderColorSurface* color, RenderDepthSurface* depth, int x, int y, int width,
                               int height);
    // Reads a rectangle of the current target into the image at (destinationX, destinationY), clipped to the
    // image; Alpha8, RGB24, RGBA32 and ARGB32 only.
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destinationX, int destinationY);

    // The immediate-mode vertex colour: bytes R, G, B, A.
    ColorRGBA GetImmediateColor() const;

    // Vertex buffers: a new one on the device's list; deleting unlinks and destroys it.
    VBO* CreateVBO();
    void DeleteVBO(VBO* vbo);
    // The streamed-geometry buffer, made on first use (again after InvalidateState, which destroys it).
    DynamicVBO& GetDynamicVBO();
    // No vertex-array object bound, every client array disabled, the client-array mask cleared.
    void DisableVertexArrays();

    // Immediate mode: vertices collected and drawn at ImmediateEnd (lists of 252 are drawn on the way). The
    // colour is the one SetColor set last.
    void ImmediateBegin(GfxPrimitiveType type);
    void ImmediateVertex(float x, float y, float z);
    void ImmediateTexCoord(int unit, float u, float v);
    void ImmediateTexCoordAll(float u, float v);
    void ImmediateEnd();

    // Texture units. Every texture is 2-D on this device; the dimension is not used.
    void SetTexture(int unit, int textureID, int dimension);
    void SetTextureParams(int textureID, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMap);
    // The unit's matrix and coordinate generation mode, applied at draw time by ApplyTextureMatrices.
    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]);
    // The unit must be active.
    void SetTextureBias(int unit, float bias);
    // The combiner words' texture environment on the active unit; unchanged words (their caches) send nothing.
    void SetTextureCombiners(UInt32& colorCache, UInt32& alphaCache, UInt32 colorWord, UInt32 alphaWord);
    // Every unit of a pass: each stage's environment found (built-in, sheet, global sheet, default), its
    // texture bound with its transform and bias, its constant colour and combiners set; the units beyond them
    // disabled.
    void SetTextureStage(const ShaderLab::TextureBindingList& stages, const ShaderLab::PropertySheet* sheet);
    void ForgetTextureStages();
    // With reuse on (the render loop's choice), a pass whose stages and sheet were applied last costs nothing.
    void SetTextureStageReuse(bool reuse) { m_TextureStageReuse = reuse; }
    // Null when this device cannot express the stages (too many, multiply-add forms, 3-D or cube textures).
    ShaderLab::TextureBindingList* CreateTextureCombiners(int count, const ShaderLab::TextureBinding* stages,
                                                          const ShaderLab::PropertySheet* sheet);
    void DeleteTextureCombiners(ShaderLab::TextureBindingList*& combiners);
    void DeleteTexture(int textureID);
    // Before every draw: each enabled unit's matrix, with coordinate generation emulated.
    void ApplyTextureMatrices();
    // Units (bit u) whose coordinate generation takes positions, or normals, as coordinates.
    UInt32 GetPositionTexGenUnits() const;
    UInt32 GetNormalTexGenUnits() const;
    bool IsAnyTexGenEmulated() const { return (GetPositionTexGenUnits() | GetNormalTexGenUnits()) != 0; }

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
    GfxDeviceStats& GetFrameStats() { return m_Stats; }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    // The device's bindings of the built-in GPU-program matrices (all unbound here).
    const BuiltinMatrixParamBinding& GetBuiltinMatrixParam(int which) const { return m_BuiltinMatrixParams[which]; }

    // Always null on this device: known program kinds silently, other text with an error (line -1) in errors.
    GpuProgram* CreateGpuProgram(const char* text, ShaderErrors& errors);
    // The built-in vector "vezud_Scale" := (0, 0, 0, value).
    void SetBuiltinScale(float value);

    // Static batching: meshes already combined in one vertex buffer drawn with one collected index list of at
    // most GetStaticBatchIndexCapacity() indices (a mesh that does not fit is refused with a message).
    void BeginStaticBatching(const ChannelAssigns& channels, bool strip);
    void StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const UInt16* indices, UInt32 firstIndexByte,
                         UInt32 indexCount);
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int triangleCount);
    static int GetStaticBatchIndexCapacity() { return kStaticBatchIndexCapacity; }

    // Dynamic batching: small meshes moved into world space on the CPU, straight into the streamed buffer,
    // within the vertices and indices given to begin (a mesh that does not fit is refused with a message).
    void BeginDynamicBatching(const ChannelAssigns& channels, UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices,
                              bool strip);
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, UInt32 firstVertex,
                          UInt32 vertexCount, const UInt16* indices, UInt32 firstIndexByte, UInt32 indexCount);
    void EndDynamicBatching(int transformType, int triangleCount);

    enum
    {
        kStaticBatchIndexCapacity = 12288
    };

private:
    void ApplyFrontFace();
    void ActivateTextureUnit(int unit);
    void UpdateTexGenMasks(int unit);
    void EnsureFramebuffer();
    void DestroySurface(RenderSurfaceBase* surface);
    bool SwitchRenderTarget(RenderColorSurface* color, RenderDepthSurface* depth, int face);

    template <class T> struct BytesLess
    {
        bool operator()(const T& a, const T& b) const;
    };
    template <class Desc, class State>
    using StateMap = std::map<Desc, State, BytesLess<Desc>, STLAllocator<std::pair<const Desc, State>, kMemRenderer>>;

    GLESDeviceState* m_State;
    BuiltinShaderParamValues m_BuiltinParamValues;
    BuiltinMatrixParamBinding m_BuiltinMatrixParams[kBuiltinGpuMatrixParamCount];
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;

    StateMap<GfxBlendState, DeviceBlendState> m_BlendStates;
    StateMap<GfxDepthState, DeviceDepthState> m_DepthStates;
    StateMap<GfxRasterState, DeviceRasterState> m_RasterStates;

    bool m_TextureStageReuse = false;
    ListHead<VBO> m_VBOList;
    DynamicVBO* m_DynamicVBO = nullptr;

    RenderColorSurface* m_ActiveColorSurface = nullptr;
    RenderDepthSurface* m_ActiveDepthSurface = nullptr;
    int m_ActiveTargetFace = -1;
    int m_MainFramebuffer = -1; // read when first needed
    unsigned int m_Framebuffer = 0;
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

// A new texture name from the process-wide counter (the first is 1); safe on any thread.
int CreateTextureID();

// What a texture format uploads as: itself when the device takes it, else its fallback (RGBA32 for most).
// Compressed formats the device lacks ask to be decoded first, with a warning line.
int ChooseUploadFormat(int format, bool& isCompressed, bool& mustDecode);
// The GL internal format, format and type of a texture format; -1 or 0 where it has none.
void GetUploadFormatGL(int format, int& internalFormat, int& glFormat, int& glType);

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
