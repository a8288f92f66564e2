/*
 * Implements the OpenGL ES 1.x fixed-function GfxDevice: matrices, blend, depth and raster state
 * objects, lighting, material, fog, viewport, scissor, clearing and frame hooks, plus the
 * process-wide device instance. Most setters compare against a cache in GLESDeviceState or
 * m_FogParams and call GL only on a change. InvalidateState fills that cache with values real
 * settings are not expected to use, so the next setters reach GL. State objects are interned in
 * maps and handed out as pointers. SetBlendState and SetDepthState skip work on pointer identity,
 * so Clear drops those pointers when it changes the masks behind them. The client-array mask is a
 * file-level global reset whenever a device is created or initialised.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <chrono>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShellHooks.h"
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The table is indexed by the engine's compare-function code; its first and last entries both map
// to GL_ALWAYS.
const GLenum kCmpFuncGLES[kFuncCount] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                         GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// Marks blend factors with no ES 1.1 equivalent for that side. ES 1.1 accepts SRC_COLOR only as a
// destination factor and DST_COLOR only as a source factor, hence the two separate tables.
const int kUnsupportedFactor = -1;
const int kBlendSourceGLES[kBlendCount] = {GL_ZERO,
                                           GL_ONE,
                                           GL_DST_COLOR,
                                           kUnsupportedFactor,
                                           GL_ONE_MINUS_DST_COLOR,
                                           GL_SRC_ALPHA,
                                           kUnsupportedFactor,
                                           GL_DST_ALPHA,
                                           GL_ONE_MINUS_DST_ALPHA,
                                           GL_SRC_ALPHA_SATURATE,
                                           GL_ONE_MINUS_SRC_ALPHA};
const int kBlendDestinationGLES[kBlendCount] = {GL_ZERO,
                                                GL_ONE,
                                                kUnsupportedFactor,
                                                GL_SRC_COLOR,
                                                kUnsupportedFactor,
                                                GL_SRC_ALPHA,
                                                GL_ONE_MINUS_SRC_COLOR,
                                                GL_DST_ALPHA,
                                                GL_ONE_MINUS_DST_ALPHA,
                                                kUnsupportedFactor,
                                                GL_ONE_MINUS_SRC_ALPHA};
// Mode 0 is never sent.
const GLfixed kFogModeGLES[kFogModeCount] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};

// Codes outside the tables count as unsupported factors and as the "always" function.
GLenum CompareFunctionGLES(int code)
{
    // A code of -1, for example, yields GL_ALWAYS instead of reading outside the table.
    return code >= 0 && code < kFuncCount ? kCmpFuncGLES[code] : GL_ALWAYS;
}

int BlendFactorGLES(const int* table, int code)
{
    // An out-of-range code becomes kUnsupportedFactor, which SetBlendState reports and then turns
    // blending off.
    return code >= 0 && code < kBlendCount ? table[code] : kUnsupportedFactor;
}

bool SameColor(const ColorRGBAf& cached, const float* c)
{
    // The comparison is exact. kUnknownColor's -1 components never equal a colour in 0..1, so a
    // cleared cache always triggers a GL call.
    return cached.r == c[0] && cached.g == c[1] && cached.b == c[2] && cached.a == c[3];
}

void StoreColor(ColorRGBAf& cached, const float* c)
{
    cached = ColorRGBAf(c[0], c[1], c[2], c[3]);
}

const ColorRGBAf kUnknownColor(-1.0F, -1.0F, -1.0F, -1.0F);

UInt8 ColorChannelToByte(float v)
{
    // The negated test also sends NaN to 0. Values are truncated, not rounded: 0.5 gives 127.5,
    // which becomes 127.
    if (!(v > 0.0F))
        return 0;
    if (v > 1.0F)
        v = 1.0F;
    return static_cast<UInt8>(v * 255.0F);
}

int MaxLightCount()
{
    const int max = GetGraphicsCaps().maxLights;
    // Taking the smaller of the cap and the array size keeps every lights[] index in bounds
    // whatever the driver reports.
    return max < GLESDeviceState::kMaxLights ? max : GLESDeviceState::kMaxLights;
}

int TextureUnitCount()
{
    const int count = GetGraphicsCaps().maxTexUnits;
    return count < GLESDeviceState::kMaxTextureUnits ? count : GLESDeviceState::kMaxTextureUnits;
}

double SecondsSinceStartup()
{
    // The static is initialised on the first call, so times count from that call, not from process
    // start.
    static const std::chrono::steady_clock::time_point s_Start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Start).count();
}

GfxDevice* s_Device = nullptr;
GfxDeviceCreationHook s_CreationHook = nullptr;
// Stays -1 until SetDefaultFramebuffer is called.
int s_DefaultFramebuffer = -1;
// Records which client arrays are enabled. Vertex-array set-up and the tests read and overwrite
// it; it is not tied to a device.
UInt32 s_ClientArrayMask = 0;
} // namespace

void BuiltinShaderParamValues::Reset()
{
    for (Vector4f& v : vectors)
        v = Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
    for (Matrix4x4f& m : matrices)
        m.SetZero();
    // After everything is zeroed, only the x of each light position becomes 1.
    for (int i = 0; i < kLightPositionCount; ++i)
        vectors[kFirstLightPosition + i].x = 1.0F;
}

void GfxDeviceStats::ResetFrame()
{
    // Per-frame counters return to their defaults, while the screen estimate, frame start time and
    // started flag survive; screenReserved is not kept.
    const GfxDeviceStats cleared;
    const int width = screenWidth, height = screenHeight, samples = screenSamples, bytes = screenBytes;
    const double startTime = frameStartTime;
    const bool wasStarted = started;
    *this = cleared;
    screenWidth = width;
    screenHeight = height;
    screenSamples = samples;
    screenBytes = bytes;
    frameStartTime = startTime;
    started = wasStarted;
}

void GfxDeviceStats::AddDrawCall(int triangles, int vertexCount, int primitiveTriangles, UInt64 ticks)
{
    ++drawCalls;
    trianglesReported += triangles;
    // Reported and counted triangles are summed separately; the tests expect 2 counted per quad
    // even when the quad has no area.
    trianglesCounted += primitiveTriangles;
    vertices += vertexCount;
    drawSubmissionTicks += ticks;
}

void GfxDeviceStats::AddBatch(int calls, int triangles, int vertexCount, UInt64 ticks)
{
    ++batches;
    batchedCalls += calls;
    batchedTriangles += triangles;
    batchedVertices += vertexCount;
    batchSubmissionTicks += ticks;
}

void GfxDeviceStats::AddBufferUpload(int bytes)
{
    ++bufferUploads;
    bufferUploadBytes += bytes;
}

void GfxDeviceStats::SetScreenEstimate(int width, int height, int samples)
{
    screenWidth = width;
    screenHeight = height;
    screenSamples = samples;
    // Each pixel costs 4 bytes plus 8 bytes per sample, with at least one sample: 64×64 with 0
    // samples gives 4096 × 12 = 49152.
    screenBytes = width * height * (4 + (4 + 4) * (samples > 1 ? samples : 1));
    screenReserved = 0;
}

void GLESDeviceState::Invalidate()
{
    // Each field gets a value that fails the next comparison. Offsets and spot angle use -1000
    // because SetLight treats a spot angle of -1 as meaningful.
    depthFunc = -1;
    depthWrite = -1;
    blending = -1;
    srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = -1;
    alphaFunc = -1;
    alphaValue = -1.0F;
    culling = -1;
    normalization = -1;
    scissor = -1;
    lighting = -1;
    matDiffuse = matAmbient = matSpecular = matEmissive = kUnknownColor;
    ambient = kUnknownColor;
    matShininess = -1.0F;
    colorMaterial = -1;
    offsetFactor = offsetUnits = -1000.0F;
    colorWriteMask = -1;
    color = kUnknownColor;
    for (TextureUnitStateGLES& unit : textures)
        unit.Invalidate();
    activeTextureUnit = -1;
    for (Light& light : lights)
    {
        light.enabled = -1;
        light.attenQuad = -1.0F;
        light.spotAngle = -1000.0F;
    }
    unusedStateValue = -1;
    appliedTextureStages = nullptr;
    appliedPropertySheet = nullptr;
}

template <class T> bool GfxDevice::BytesLess<T>::operator()(const T& a, const T& b) const
{
    // Orders by raw bytes, so two descriptors form the same key only if every byte matches.
    return std::memcmp(&a, &b, sizeof(T)) < 0;
}

GfxDevice::GfxDevice()
{
    m_BuiltinParamValues.Reset();
    m_Stats.SetScreenEstimate(64, 64, 0);
    m_SavedStats.SetScreenEstimate(64, 64, 0);
    ConsolePrintf("Creating OpenGLES1.x graphics device\n");
    // The state must exist before InvalidateState, which writes through m_State and also issues GL
    // calls, so a context must already be current.
    m_State = VEZUD_NEW(GLESDeviceState, kMemRenderer)();
    m_Stats.ResetFrame();
    InvalidateState();
    // Null state pointers mean nothing is applied yet, so the first Set*State call cannot match
    // its pointer check.
    m_State->blendState = nullptr;
    m_State->depthState = nullptr;
    m_State->rasterState = nullptr;
    // A new device runs on a new context, whose client arrays are all off.
    s_ClientArrayMask = 0;
}

GfxDevice::~GfxDevice()
{
    VezudDelete(m_DynamicVBO, kMemDynamicGeometry);
    m_VBOList.Clear();
    VezudDelete(m_State, kMemRenderer);
}

void GfxDevice::InvalidateState()
{
    const GLESFunctions& gl = GLES();
    GLESDeviceState& s = *m_State;

    m_FogParams.mode = -1;
    m_FogParams.color = kUnknownColor;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0F;

    s.Invalidate();
    // The dynamic VBO is deleted here and the pointer cleared.
    VezudDelete(m_DynamicVBO, kMemDynamicGeometry);
    m_DynamicVBO = nullptr;

    // The loop is limited by TextureUnitCount, so textures[unit] stays within the array.
    for (int unit = 0; unit < TextureUnitCount(); ++unit)
    {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.Disable(GL_TEXTURE_2D);
        s.textures[unit].Invalidate();
    }
    // GL is left on unit 0 while the cache says the active unit is unknown, so the next unit
    // change is always sent.
    gl.ActiveTexture(GL_TEXTURE0);
    s.activeTextureUnit = -1;
    s.positionTexGen = 0;
    s.normalTexGen = 0;

    for (int i = 0; i < GLESDeviceState::kMaxLights; ++i)
        gl.Disable(GL_LIGHT0 + i);
    gl.Disable(GL_LIGHTING);
    gl.Hint(GL_FOG_HINT, GL_NICEST);
    gl.LightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0F);

    s.appBackfaceMode = false;
    s.userBackfaceMode = false;
    ApplyFrontFace();

    s.viewMatrix.SetIdentity();
    s.worldMatrix.SetIdentity();
    s.projectionMatrix.SetIdentity();
    for (int i = 0; i < 4; ++i)
        s.viewport[i] = s.scissorRect[i] = 0;
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_NORMAL_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    for (int unit = 0; unit < TextureUnitCount(); ++unit)
    {
        gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    gl.ClientActiveTexture(GL_TEXTURE0);

    // Fog ends in the state DisableFog produces, so a following DisableFog finds kFogDisabled and
    // does nothing.
    gl.Fogf(GL_FOG_DENSITY, 0.0F);
    gl.Disable(GL_FOG);
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0F;
}

// ---- Matrices

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_State->viewMatrix = matrix;
    // World resets to identity, so the modelview loaded here is the view alone until
    // SetWorldMatrix. The load goes to the current matrix mode, which SetProjectionMatrix always
    // leaves as MODELVIEW.
    m_State->worldMatrix.SetIdentity();
    GLES().LoadMatrixf(matrix.GetPtr());
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State->worldMatrix = matrix;
    Matrix4x4f modelView;
    // Modelview is rebuilt as view × world from the cached view each time.
    VFP_Matrix4x4Multiply(&m_State->viewMatrix, &m_State->worldMatrix, &modelView);
    GLES().LoadMatrixf(modelView.GetPtr());
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    const GLESFunctions& gl = GLES();
    m_State->projectionMatrix = matrix;
    // The mode is switched back afterwards so every other load keeps targeting the modelview.
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(matrix.GetPtr());
    gl.MatrixMode(GL_MODELVIEW);
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    // The scale bits choose normal handling, and an odd negative scale flips the winding.
    SetNormalizationAndFlip(transformType & (kUniformScaleTransform | kNonUniformScaleTransform),
                            (transformType & kOddNegativeScaleTransform) != 0);
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const
{
    return m_State->viewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix() const
{
    return m_State->worldMatrix;
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix() const
{
    return m_State->projectionMatrix;
}

void GfxDevice::SetNormalizationAndFlip(int mode, bool mirrored)
{
    const GLESFunctions& gl = GLES();
    GLESDeviceState& s = *m_State;
    if (mode != s.normalization)
    {
        // Mode 0 turns off both; the uniform-scale bit alone rescales; anything else, including
        // both bits together, renormalises.
        if (mode == 0)
        {
            gl.Disable(GL_NORMALIZE);
            gl.Disable(GL_RESCALE_NORMAL);
        }
        else if (mode == kUniformScaleTransform)
        {
            gl.Disable(GL_NORMALIZE);
            gl.Enable(GL_RESCALE_NORMAL);
        }
        else
        {
            gl.Enable(GL_NORMALIZE);
            gl.Disable(GL_RESCALE_NORMAL);
        }
        s.normalization = mode;
    }
    if (mirrored != s.appBackfaceMode)
    {
        s.appBackfaceMode = mirrored;
        ApplyFrontFace();
    }
}

void GfxDevice::SetInvertProjectionCulling(bool invert)
{
    if (invert == m_State->userBackfaceMode)
        return;
    m_State->userBackfaceMode = invert;
    ApplyFrontFace();
}

void GfxDevice::ApplyFrontFace()
{
    // The two flags cancel. Both false or both true give GL_CW, and exactly one gives GL_CCW.
    GLES().FrontFace(m_State->appBackfaceMode == m_State->userBackfaceMode ? GL_CW : GL_CCW);
}

// ---- State objects

const DeviceBlendState* GfxDevice::CreateBlendState(const GfxBlendState& desc)
{
    auto it = m_BlendStates.find(desc);
    if (it == m_BlendStates.end())
        it = m_BlendStates.emplace(desc, DeviceBlendState{desc, CompareFunctionGLES(desc.alphaTest)}).first;
    return &it->second;
}

const DeviceDepthState* GfxDevice::CreateDepthState(const GfxDepthState& desc)
{
    auto it = m_DepthStates.find(desc);
    if (it == m_DepthStates.end())
        it = m_DepthStates.emplace(desc, DeviceDepthState{desc, CompareFunctionGLES(desc.depthFunc)}).first;
    return &it->second;
}

const DeviceRasterState* GfxDevice::CreateRasterState(const GfxRasterState& desc)
{
    auto it = m_RasterStates.find(desc);
    if (it == m_RasterStates.end())
        it = m_RasterStates.emplace(desc, DeviceRasterState{desc}).first;
    return &it->second;
}

void GfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const GLESFunctions& gl = GLES();
    GLESDeviceState& s = *m_State;
    // The state is skipped only when both the pointer and the reference value are unchanged; a new
    // alphaRef alone re-applies the state.
    if (state == s.blendState && alphaRef == s.alphaValue)
        return;
    s.blendState = state;
    // A null state is recorded and GL is left as it was.
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;

    // A target whose colour cannot be written forces a mask of 0.
    const int mask = IsColorTargetWritable() ? desc.renderTargetWriteMask : 0;
    if (mask != s.colorWriteMask)
    {
        gl.ColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                     (mask & kColorWriteA) != 0);
        s.colorWriteMask = mask;
    }

    const int src = BlendFactorGLES(kBlendSourceGLES, desc.srcBlend);
    const int dst = BlendFactorGLES(kBlendDestinationGLES, desc.dstBlend);
    const int srcAlpha = BlendFactorGLES(kBlendSourceGLES, desc.srcBlendAlpha);
    const int dstAlpha = BlendFactorGLES(kBlendDestinationGLES, desc.dstBlendAlpha);
    bool blendingOff;
    // Destination is checked first, so when both factors are unsupported only the destination
    // error appears.
    if (dst == kUnsupportedFactor)
    {
        ErrorString("Blend mode not supported by OpenGLES! Check destination factor");
        blendingOff = true;
    }
    else if (src == kUnsupportedFactor)
    {
        ErrorString("Blend mode not supported by OpenGLES! Check source factor");
        blendingOff = true;
    }
    else
        blendingOff = src == GL_ONE && dst == GL_ZERO && srcAlpha == GL_ONE && dstAlpha == GL_ZERO;

    if (blendingOff)
    {
        if (s.blending != 0)
        {
            gl.Disable(GL_BLEND);
            s.blending = 0;
        }
    }
    else
    {
        // ES 1.1 has no separate alpha factors; they only take part in the comparison.
        if (src != s.srcBlend || dst != s.destBlend || srcAlpha != s.srcBlendAlpha || dstAlpha != s.destBlendAlpha)
        {
            gl.BlendFunc(src, dst);
            s.srcBlend = src;
            s.destBlend = dst;
            s.srcBlendAlpha = srcAlpha;
            s.destBlendAlpha = dstAlpha;
        }
        if (s.blending != 1)
        {
            gl.Enable(GL_BLEND);
            s.blending = 1;
        }
    }

    int alphaTest = desc.alphaTest;
    // Tile-based GPUs: a "greater than almost nothing" test costs more than it removes.
    if (GetGraphicsCaps().isPVRGPU && alphaTest == kFuncGreater && alphaRef <= 0.01F)
        alphaTest = kFuncDisabled;
    // The cache holds the possibly substituted code, so on PVR a later identical request compares
    // equal and is skipped.
    if (alphaTest != s.alphaFunc || alphaRef != s.alphaValue)
    {
        if (alphaTest == kFuncDisabled)
            gl.Disable(GL_ALPHA_TEST);
        else
        {
            gl.AlphaFunc(CompareFunctionGLES(alphaTest), alphaRef);
            gl.Enable(GL_ALPHA_TEST);
        }
        s.alphaFunc = alphaTest;
        s.alphaValue = alphaRef;
    }
}

void GfxDevice::SetDepthState(const DeviceDepthState* state)
{
    const GLESFunctions& gl = GLES();
    GLESDeviceState& s = *m_State;
    if (state == s.depthState)
        return;
    s.depthState = state;
    if (state == nullptr)
        return;
    const GfxDepthState& desc = state->sourceState;
    // The cache compares engine codes, while GL receives the function converted when the state
    // object was created.
    if (desc.depthFunc != s.depthFunc)
    {
        if (desc.depthFunc == kFuncDisabled)
            gl.Disable(GL_DEPTH_TEST);
        else
        {
            gl.DepthFunc(state->depthFunc);
            gl.Enable(GL_DEPTH_TEST);
        }
        s.depthFunc = desc.depthFunc;
    }
    if (desc.depthWrite != s.depthWrite)
    {
        gl.DepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
        s.depthWrite = desc.depthWrite;
    }
}

void GfxDevice::SetRasterState(const DeviceRasterState* state)
{
    const GLESFunctions& gl = GLES();
    GLESDeviceState& s = *m_State;
    // There is no pointer check here; each field is compared against the cache on every call.
    s.rasterState = state;
    if (state == nullptr)
        return;
    const GfxRasterState& desc = state->sourceState;
    if (desc.cullMode != s.culling)
    {
        switch (desc.cullMode)
        {
        case kCullOff:
            gl.Disable(GL_CULL_FACE);
            break;
        case kCullFront:
            gl.CullFace(GL_FRONT);
            gl.Enable(GL_CULL_FACE);
            break;
        case kCullBack:
            gl.CullFace(GL_BACK);
            gl.Enable(GL_CULL_FACE);
            break;
        // An unknown cull mode changes nothing in GL but is still recorded in the cache.
        default:
            break;
        }
        s.culling = desc.cullMode;
    }
    const float factor = desc.slopeScaledDepthBias;
    const float units = static_cast<float>(desc.depthBias);
    if (factor != s.offsetFactor || units != s.offsetUnits)
    {
        gl.PolygonOffset(factor, units);
        // Offset fill is enabled only when factor or units is non-zero.
        if (factor != 0.0F || units != 0.0F)
            gl.Enable(GL_POLYGON_OFFSET_FILL);
        else
            gl.Disable(GL_POLYGON_OFFSET_FILL);
        s.offsetFactor = factor;
        s.offsetUnits = units;
    }
}

// ---- Lighting, material, colour, fog

void GfxDevice::SetColorMaterial(bool lightingOn, int colorMaterialMode)
{
    const GLESFunctions& gl = GLES();
    GLESDeviceState& s = *m_State;
    const int lighting = lightingOn ? 1 : 0;
    if (lighting != s.lighting)
    {
        if (lighting)
            gl.Enable(GL_LIGHTING);
        else
            gl.Disable(GL_LIGHTING);
        s.lighting = lighting;
    }
    if (colorMaterialMode == s.colorMaterial)
        return;
    // Unsupported modes are reported yet still enable GL_COLOR_MATERIAL, which in ES 1.1 always
    // tracks ambient and diffuse.
    if (colorMaterialMode != kColorMaterialDisabled && colorMaterialMode != kColorMaterialAmbientAndDiffuse)
        ErrorString("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
    if (colorMaterialMode == kColorMaterialDisabled)
    {
        gl.Disable(GL_COLOR_MATERIAL);
        // GL's ambient and diffuse were overwritten by the tracked colour, so their cached values
        // no longer hold.
        s.matAmbient = kUnknownColor;
        s.matDiffuse = kUnknownColor;
    }
    else
        gl.Enable(GL_COLOR_MATERIAL);
    s.colorMaterial = colorMaterialMode;
}

void GfxDevice::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                            const float emission[4], float shininess)
{
    const GLESFunctions& gl = GLES();
    GLESDeviceState& s = *m_State;
    // Ambient, specular and emission are sent with alpha 1; diffuse keeps the alpha it was given.
    const float ambientOpaque[4] = {ambient[0], ambient[1], ambient[2], 1.0F};
    const float specularOpaque[4] = {specular[0], specular[1], specular[2], 1.0F};
    const float emissionOpaque[4] = {emission[0], emission[1], emission[2], 1.0F};
    if (!SameColor(s.matAmbient, ambientOpaque))
    {
        gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambientOpaque);
        StoreColor(s.matAmbient, ambientOpaque);
    }
    if (!SameColor(s.matDiffuse, diffuse))
    {
        gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        StoreColor(s.matDiffuse, diffuse);
    }
    if (!SameColor(s.matSpecular, specularOpaque))
    {
        gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specularOpaque);
        StoreColor(s.matSpecular, specularOpaque);
    }
    if (!SameColor(s.matEmissive, emissionOpaque))
    {
        gl.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissionOpaque);
        StoreColor(s.matEmissive, emissionOpaque);
    }
    if (shininess != s.matShininess)
    {
        // The 0..1 input maps onto GL's 0..128 range: 0.5 gives 64, and NaN becomes 0. The cache
        // keeps the unclamped input, so a repeat of the same value is skipped.
        float clamped = shininess;
        if (!(clamped > 0.0F))
            clamped = 0.0F;
        if (clamped > 1.0F)
            clamped = 1.0F;
        gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, clamped * 128.0F);
        s.matShininess = shininess;
    }
    // Colour material overwrites what it tracks, so that part of the cache is no longer known.
    if (s.colorMaterial == kColorMaterialEmission)
        s.matEmissive = kUnknownColor;
    else if (s.colorMaterial == kColorMaterialDisabled || s.colorMaterial == kColorMaterialAmbientAndDiffuse)
    {
        s.matAmbient = kUnknownColor;
        s.matDiffuse = kUnknownColor;
    }
}

void GfxDevice::SetAmbient(const float color[4])
{
    if (SameColor(m_State->ambient, color))
        return;
    GLES().LightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
    StoreColor(m_State->ambient, color);
}

void GfxDevice::SetColor(const float color[4])
{
    GLESDeviceState& s = *m_State;
    if (!SameColor(s.color, color))
    {
        GLES().Color4f(color[0], color[1], color[2], color[3]);
        StoreColor(s.color, color);
    }
    // The byte colour is updated on every call, even when GL's colour is already current.
    s.immediateColor = ColorRGBA(ColorChannelToByte(color[0]), ColorChannelToByte(color[1]),
                                 ColorChannelToByte(color[2]), ColorChannelToByte(color[3]));
}

ColorRGBA GfxDevice::GetImmediateColor() const
{
    return m_State->immediateColor;
}

void GfxDevice::SetLight(int index, const GfxVertexLight& light)
{
    // The index must lie within both the caps and the cached lights array.
    if (index < 0 || index >= MaxLightCount())
    {
        ErrorString(Format("Light index %d is out of range", index).c_str());
        return;
    }
    const GLESFunctions& gl = GLES();
    GLESDeviceState::Light& cached = m_State->lights[index];
    const GLenum glLight = GL_LIGHT0 + index;
    if (cached.enabled != 1)
    {
        gl.Enable(glLight);
        cached.enabled = 1;
    }
    const Vector4f& p = light.position;
    // A directional light shines along its direction; GL wants the direction towards the light.
    const float position[4] = {p.w != 0.0F ? p.x : -p.x, p.w != 0.0F ? p.y : -p.y, p.w != 0.0F ? p.z : -p.z,
                               p.w != 0.0F ? p.w : 0.0F};
    gl.Lightfv(glLight, GL_POSITION, position);
    // A spot angle of -1 means the light is not a spot, so no direction is sent.
    if (light.spotAngle != -1.0F)
    {
        const float direction[4] = {light.spotDirection.x, light.spotDirection.y, light.spotDirection.z,
                                    light.spotDirection.w};
        gl.Lightfv(glLight, GL_SPOT_DIRECTION, direction);
    }
    const float color[4] = {light.color.r, light.color.g, light.color.b, light.color.a};
    const float black[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    // Colour values are not cached and are sent on every call; diffuse and specular share the
    // light colour, and ambient is black.
    gl.Lightfv(glLight, GL_DIFFUSE, color);
    gl.Lightfv(glLight, GL_SPECULAR, color);
    gl.Lightfv(glLight, GL_AMBIENT, black);
    if (light.quadAtten != cached.attenQuad)
    {
        gl.Lightf(glLight, GL_CONSTANT_ATTENUATION, 1.0F);
        gl.Lightf(glLight, GL_QUADRATIC_ATTENUATION, light.quadAtten);
        cached.attenQuad = light.quadAtten;
    }
    if (light.spotAngle != cached.spotAngle)
    {
        if (light.spotAngle == -1.0F)
            gl.Lightf(glLight, GL_SPOT_CUTOFF, 180.0F);
        else
        {
            // The cutoff is half the angle, and the exponent falls as the angle widens: 60 gives a
            // cutoff of 30 and an exponent of 12.
            gl.Lightf(glLight, GL_SPOT_CUTOFF, light.spotAngle * 0.5F);
            gl.Lightf(glLight, GL_SPOT_EXPONENT, 18.0F - light.spotAngle * 0.1F);
        }
        cached.spotAngle = light.spotAngle;
    }
}

void GfxDevice::DisableLights(int firstLight)
{
    const GLESFunctions& gl = GLES();
    const float black[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    // A negative start becomes 0. Only lights cached as 0 are skipped, so lights whose state is
    // unknown (-1) are disabled too.
    for (int i = firstLight > 0 ? firstLight : 0; i < MaxLightCount(); ++i)
    {
        GLESDeviceState::Light& cached = m_State->lights[i];
        if (cached.enabled == 0)
            continue;
        gl.Lightfv(GL_LIGHT0 + i, GL_DIFFUSE, black);
        gl.Disable(GL_LIGHT0 + i);
        cached.enabled = 0;
    }
}

void GfxDevice::SetFog(const GfxFogParams& fog)
{
    const GLESFunctions& gl = GLES();
    if (fog.mode != m_FogParams.mode)
    {
        // An out-of-range mode code falls back to linear, while the cache stores the original
        // code.
        const int mode = fog.mode >= 0 && fog.mode < kFogModeCount ? fog.mode : kFogLinear;
        gl.Fogx(GL_FOG_MODE, kFogModeGLES[mode]);
        gl.Enable(GL_FOG);
        m_FogParams.mode = fog.mode;
    }
    if (fog.start != m_FogParams.start)
    {
        gl.Fogf(GL_FOG_START, fog.start);
        m_FogParams.start = fog.start;
    }
    if (fog.end != m_FogParams.end)
    {
        gl.Fogf(GL_FOG_END, fog.end);
        m_FogParams.end = fog.end;
    }
    if (fog.density != m_FogParams.density)
    {
        gl.Fogf(GL_FOG_DENSITY, fog.density);
        m_FogParams.density = fog.density;
    }
    if (!(fog.color == m_FogParams.color))
    {
        const float color[4] = {fog.color.r, fog.color.g, fog.color.b, fog.color.a};
        gl.Fogfv(GL_FOG_COLOR, color);
        m_FogParams.color = fog.color;
    }
}

void GfxDevice::DisableFog()
{
    if (m_FogParams.mode == kFogDisabled)
        return;
    GLES().Fogf(GL_FOG_DENSITY, 0.0F);
    GLES().Disable(GL_FOG);
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0F;
}

// ---- Viewport, scissor, clear

void GfxDevice::SetViewport(int x, int y, int width, int height)
{
    int* r = m_State->viewport;
    // The rectangle is cached for GetViewport before GL is set; there is no change check.
    r[0] = x;
    r[1] = y;
    r[2] = width;
    r[3] = height;
    GLES().Viewport(x, y, width, height);
}

void GfxDevice::GetViewport(int* outRect) const
{
    std::memcpy(outRect, m_State->viewport, sizeof(m_State->viewport));
}

void GfxDevice::SetScissor(int x, int y, int width, int height)
{
    GLESDeviceState& s = *m_State;
    // The enable is cached, but the rectangle is sent every time.
    if (s.scissor != 1)
    {
        GLES().Enable(GL_SCISSOR_TEST);
        s.scissor = 1;
    }
    s.scissorRect[0] = x;
    s.scissorRect[1] = y;
    s.scissorRect[2] = width;
    s.scissorRect[3] = height;
    GLES().Scissor(x, y, width, height);
}

void GfxDevice::DisableScissor()
{
    if (m_State->scissor == 0)
        return;
    GLES().Disable(GL_SCISSOR_TEST);
    m_State->scissor = 0;
}

bool GfxDevice::IsScissorEnabled() const
{
    return m_State->scissor == 1;
}

void GfxDevice::GetScissor(int* outRect) const
{
    std::memcpy(outRect, m_State->scissorRect, sizeof(m_State->scissorRect));
}

void GfxDevice::Clear(UInt32 clearFlags, const float color[4], float depth, int stencil)
{
    const GLESFunctions& gl = GLES();
    GLESDeviceState& s = *m_State;
    // A target that cannot take colour drops the colour clear but keeps depth and stencil.
    if (!IsColorTargetWritable())
        clearFlags &= ~kGfxClearColor;
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        if (s.colorWriteMask != kColorWriteAll)
        {
            gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            s.colorWriteMask = kColorWriteAll;
            s.blendState = nullptr; // the next SetBlendState re-applies its mask
        }
        gl.ClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // A depth clear needs the depth mask on. Dropping depthState makes the next SetDepthState
        // re-apply its own mask, and depthWrite = 1 keeps the cache in line.
        gl.DepthMask(GL_TRUE);
        s.depthWrite = 1;
        s.depthState = nullptr;
        gl.ClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        gl.ClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // glClear is called even when no bits remain.
    gl.Clear(bits);
}

// ---- Frame

void GfxDevice::PresentFrame()
{
    // Presenting is left to the shell hook, if one is set.
    if (void (*present)() = GetShellHooks().presentSurface)
        present();
}

void GfxDevice::Finish()
{
    GLES().Finish();
}

bool GfxDevice::GrabScreen(int x, int y, int width, int height, UInt8* rgba)
{
    const GLESFunctions& gl = GLES();
    if (width <= 0 || height <= 0 || rgba == nullptr)
        return false;
    // Up to 64 pending errors are drained so the final GetError reflects only ReadPixels.
    for (int i = 0; i < 64 && gl.GetError() != GL_NO_ERROR; ++i)
    {
    }
    // Alignment 1 stores rows back to back, width × 4 bytes each, in the caller's buffer.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return gl.GetError() == GL_NO_ERROR;
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrame();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.started = true;
    // Start times use SecondsSinceStartup, so they count from its first call.
    m_Stats.frameStartTime = SecondsSinceStartup();
}

// ---- The instance

GfxDevice& GetGfxDevice()
{
    // The instance pointer is dereferenced without a check, so a device must be set first.
    return *s_Device;
}

GfxDevice* GfxDeviceInstance()
{
    return s_Device;
}

void SetGfxDeviceInstance(GfxDevice* device)
{
    s_Device = device;
}

GfxDevice* GetRealGfxDevice()
{
    return s_Device;
}

void SetDefaultFramebuffer(int framebuffer)
{
    s_DefaultFramebuffer = framebuffer;
}

int GetDefaultFramebuffer()
{
    return s_DefaultFramebuffer;
}

void SetGfxDeviceCreationHook(GfxDeviceCreationHook hook)
{
    s_CreationHook = hook;
}

UInt32 GetClientArrayMask()
{
    return s_ClientArrayMask;
}

void SetClientArrayMask(UInt32 mask)
{
    s_ClientArrayMask = mask;
}

bool InitializeGfxDevice(int colorSpace)
{
    s_ClientArrayMask = 0;
    // Without a creation hook no device is made and false is returned; the colour space is set
    // either way.
    GfxDevice* device = s_CreationHook ? s_CreationHook() : nullptr;
    SetGfxDeviceInstance(device);
    SetActiveColorSpace(colorSpace);
    return device != nullptr;
}

void CleanupGfxDevice()
{
    GfxDevice* device = s_Device;
    // The global is cleared before deletion, so nothing can reach the device through it while it
    // is destroyed.
    s_Device = nullptr;
    VezudDelete(device, kMemRenderer);
}
