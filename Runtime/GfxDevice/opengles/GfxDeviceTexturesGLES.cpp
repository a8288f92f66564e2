// The device's texture units: binding, sampling parameters, texture matrices with emulated coordinate
// generation, and the combiner words' texture environments.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>

#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/TextureBinding.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by the low two bits of an argument byte, so its order is the order of source codes in
// the combiner words.
const GLint kSourcesGLES[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
// Indexed by bits 2-3 of an argument byte; the odd entries are the alpha forms, which is why
// setting bit 0 turns a colour operand into its alpha one.
const GLint kOperandsGLES[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
// Indexed by the low three bits of a non-interpolating operation byte; entries 6 and 7 are the
// DOT3 forms that SetTextureCombiners checks for.
const GLint kCombineGLES[8] = {GL_REPLACE,  GL_MODULATE,    GL_ADD,      GL_ADD_SIGNED,
                               GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};
// Index 1 for clamp, index 0 for every other wrap mode.
const GLint kWrapGLES[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// Indexed directly by the filter value, once SetTextureParams has limited it to the
// nearest..trilinear range.
const GLint kMipFilterGLES[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

// The texGen codes stored per unit: SetTextureTransform derives from them which vertex inputs a
// unit needs, and ApplyTextureMatrices builds the unit's matrix from them.
enum
{
    kTexGenNone = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5
};

// Combiner words: argument 1 in bits 0-7, the operation in 8-15, argument 0 in 16-23, the scale in 24-31.
UInt32 Argument0(UInt32 word)
{
    return (word >> 16) & 0xFF;
}
UInt32 Argument1(UInt32 word)
{
    return word & 0xFF;
}
UInt32 Operation(UInt32 word)
{
    return (word >> 8) & 0xFF;
}
float Scale(UInt32 word)
{
    // The top byte is read as a whole number, so a word of 0x02xxxxxx gives a scale of 2.0.
    return static_cast<float>(word >> 24);
}

// An argument's source and operand; alpha forces the operand to its alpha form.
void SendArgument(GLenum sourceName, GLenum operandName, UInt32 argument, bool alpha)
{
    const GLESFunctions& gl = GLES();
    // Bits 0-1 pick the source and bits 2-3 the operand. Argument 0x05 gives GL_TEXTURE with
    // GL_SRC_ALPHA; in alpha mode, 0x08 (GL_PREVIOUS with ONE_MINUS_SRC_COLOR) becomes
    // ONE_MINUS_SRC_ALPHA.
    UInt32 operand = (argument >> 2) & 3;
    if (alpha)
        operand |= 1;
    gl.TexEnvi(GL_TEXTURE_ENV, sourceName, kSourcesGLES[argument & 3]);
    gl.TexEnvi(GL_TEXTURE_ENV, operandName, kOperandsGLES[operand]);
}

// The combine function and its arguments for the colour (alpha false) or alpha environment.
void SendCombiner(UInt32 word, bool alpha)
{
    const GLESFunctions& gl = GLES();
    const UInt32 op = Operation(word);
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum src0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, op0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
    const GLenum src1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB, op1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
    const GLenum src2 = alpha ? GL_SRC2_ALPHA : GL_SRC2_RGB, op2 = alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB;
    // Bit 7 of the operation byte selects interpolation, and the remaining bits then describe the
    // third argument instead of a combine function.
    if (op & 0x80)
    {
        // Interpolation by the alpha of the source in bits 0-1.
        gl.TexEnvi(GL_TEXTURE_ENV, combine, GL_INTERPOLATE);
        SendArgument(src0, op0, Argument0(word), alpha);
        SendArgument(src1, op1, Argument1(word), alpha);
        gl.TexEnvi(GL_TEXTURE_ENV, src2, kSourcesGLES[op & 3]);
        // The operand is (op & 0x1F) >> 2 with bit 0 set, so op 0x85 makes the alpha of GL_TEXTURE
        // (op & 3 = 1) the interpolation factor.
        gl.TexEnvi(GL_TEXTURE_ENV, op2, kOperandsGLES[((op & 0x1F) >> 2) | 1]);
    }
    else
    {
        // Only the low three bits choose the function; both arguments are sent the same way as in
        // the interpolating case.
        gl.TexEnvi(GL_TEXTURE_ENV, combine, kCombineGLES[op & 7]);
        SendArgument(src0, op0, Argument0(word), alpha);
        SendArgument(src1, op1, Argument1(word), alpha);
    }
    // The scale is sent on every call in both branches, so any word change also refreshes it.
    gl.TexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, Scale(word));
}
} // namespace

void GfxDevice::ActivateTextureUnit(int unit)
{
    // Skips redundant glActiveTexture calls; the cached unit stays correct only while every unit
    // switch goes through this method.
    if (m_State->activeTextureUnit == unit)
        return;
    GLES().ActiveTexture(GL_TEXTURE0 + unit);
    m_State->activeTextureUnit = unit;
}

void GfxDevice::UpdateTexGenMasks(int unit)
{
    const TextureUnitStateGLES& t = m_State->textures[unit];
    // One bit per unit, e.g. unit 2 is 0x4. A unit counts only while its texture is enabled, so
    // disabling it clears both of its bits.
    const UInt32 bit = 1u << unit;
    m_State->positionTexGen = (m_State->positionTexGen & ~bit) | (t.texEnabled && t.texGenNeedsPositions ? bit : 0);
    m_State->normalTexGen = (m_State->normalTexGen & ~bit) | (t.texEnabled && t.texGenNeedsNormals ? bit : 0);
}

UInt32 GfxDevice::GetPositionTexGenUnits() const
{
    return m_State->positionTexGen;
}

UInt32 GfxDevice::GetNormalTexGenUnits() const
{
    return m_State->normalTexGen;
}

void GfxDevice::SetTexture(int unit, int textureID, int dimension)
{
    (void)dimension;
    // The check uses the live unit count, not kMaxTextureUnits; units out of range are reported
    // and ignored.
    if (unit < 0 || unit >= GetTextureUnitCountGLES())
    {
        ErrorString(Format("Texture unit %d is out of range", unit).c_str());
        return;
    }
    // The unit is made active even when its binding is already current, so the caller's later
    // texture-environment calls land on this unit.
    ActivateTextureUnit(unit);
    TextureUnitStateGLES& t = m_State->textures[unit];
    // Bound-texture cache; DeleteTexture resets the units holding a deleted name, so a reused ID
    // is bound again.
    if (t.texEnabled && t.textureID == textureID)
        return;
    const GLESFunctions& gl = GLES();
    if (!t.texEnabled)
        gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, textureID);
    t.texEnabled = true;
    t.textureID = textureID;
    // Enabling the texture can bring a texgen that was set while the unit was disabled into the
    // masks.
    UpdateTexGenMasks(unit);
}

void GfxDevice::SetTextureParams(int textureID, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMap)
{
    const GLESFunctions& gl = GLES();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Parameters apply to the bound texture, so the texture is first bound on unit 0, which also
    // leaves unit 0 active and bound to it.
    SetTexture(0, textureID, dimension);
    if (caps.hasAnisoFilter)
    {
        // Clamped to the device maximum: a request of 16 with a maximum of 4 sends 4.0.
        const int level = anisoLevel < caps.maxAnisoLevel ? anisoLevel : caps.maxAnisoLevel;
        gl.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(level));
    }
    const GLint wrapGL = kWrapGLES[wrap == kTexWrapClamp ? 1 : 0];
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapGL);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapGL);
    // Out-of-range filters fall back to bilinear, which also keeps the kMipFilterGLES index within
    // its three entries.
    if (filter < kTexFilterNearest || filter > kTexFilterTrilinear)
        filter = kTexFilterBilinear;
    GLint magFilter, minFilter;
    // Trilinear without mipmaps has no levels to blend, so both filters become plain linear; in
    // every case without mipmaps the min filter equals the mag filter.
    if (filter == kTexFilterTrilinear && !hasMipMap)
        magFilter = minFilter = GL_LINEAR;
    else
    {
        magFilter = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
        minFilter = hasMipMap ? kMipFilterGLES[filter] : magFilter;
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

void GfxDevice::SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
    (void)dimension;
    // Only stores state, which reaches GL later in ApplyTextureMatrices; the bound is the size of
    // the state array, not the live unit count.
    if (unit < 0 || unit >= GLESDeviceState::kMaxTextureUnits)
        return;
    TextureUnitStateGLES& t = m_State->textures[unit];
    // Object and eye-linear generation need vertex positions, sphere mapping needs normals, and
    // every other mode needs neither.
    t.texGenNeedsPositions = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
    t.texGenNeedsNormals = texGen == kTexGenSphereMap;
    t.texGen = texGen;
    if (identity || matrix == nullptr)
        t.matrix.SetIdentity();
    else
        t.matrix.CopyFrom(matrix);
    // A null matrix counts as identity, which lets ApplyTextureMatrices skip reloading it.
    t.identityMatrix = identity || matrix == nullptr;
    UpdateTexGenMasks(unit);
}

void GfxDevice::SetTextureBias(int unit, float bias)
{
    if (unit < 0 || unit >= GLESDeviceState::kMaxTextureUnits)
        return;
    TextureUnitStateGLES& t = m_State->textures[unit];
    // An unchanged bias sends nothing; the value is stored even when the device lacks the
    // extension.
    if (bias == t.bias)
        return;
    // The bias belongs to the texture environment, so it goes to the active unit, which
    // SetTextureStage has just selected through SetTexture.
    if (GetGraphicsCaps().hasMipLevelBias)
        GLES().TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
    t.bias = bias;
}

void GfxDevice::SetTextureCombiners(UInt32& colorCache, UInt32& alphaCache, UInt32 colorWord, UInt32 alphaWord)
{
    // colorCache and alphaCache are the unit's last sent words; GL_TEXTURE_ENV_MODE is set to
    // GL_COMBINE only here, when the colour word changes.
    if (colorWord != colorCache)
    {
        GLES().TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SendCombiner(colorWord, false);
        colorCache = colorWord;
        const UInt32 op = Operation(colorWord);
        // The test is on the whole operation byte, so interpolating words, which have bit 7 set,
        // never take this path.
        if (op == 6 || op == 7)
        {
            // DOT3 writes all four channels: the alpha environment has no effect.
            alphaCache = alphaWord;
            return;
        }
    }
    if (alphaWord != alphaCache)
    {
        SendCombiner(alphaWord, true);
        alphaCache = alphaWord;
    }
}

void GfxDevice::SetTextureStage(const ShaderLab::TextureBindingList& stages, const ShaderLab::PropertySheet* sheet)
{
    GLESDeviceState& s = *m_State;
    // Reuse compares pointers only: the same binding array and sheet count as already applied even
    // if their contents changed, until ForgetTextureStages clears them.
    if (m_TextureStageReuse && s.appliedTextureStages == stages.bindings && s.appliedPropertySheet == sheet)
        return;
    s.appliedTextureStages = stages.bindings;
    s.appliedPropertySheet = sheet;

    const int unitCount = GetTextureUnitCountGLES();
    // A null binding array applies no stages, so the second loop disables every enabled unit;
    // stages beyond the unit count are dropped.
    const int count = stages.bindings == nullptr ? 0 : (stages.count < unitCount ? stages.count : unitCount);
    for (int unit = 0; unit < count; ++unit)
    {
        const ShaderLab::TextureBinding& stage = stages.bindings[unit];
        ShaderLab::TexEnv* env = ShaderLab::FindStageTexEnv(sheet, stage.texEnvName, ShaderLab::kTexDimAny);
        ShaderLab::TexEnv none;
        if (env == nullptr)
            env = &none; // the library is not started: nothing to bind
        // A matrix name of -1 means none; otherwise the environment is told which matrix property
        // to use before its data is prepared.
        if (stage.matrixName != -1)
            env->SetMatrixName(stage.matrixName);
        ShaderLab::TexEnvData data;
        env->PrepareData(stage.texEnvName, sheet, data);
        // SetTexture activates this unit, so the bias, constant colour and combiner calls below
        // all apply to it.
        SetTexture(unit, data.textureID, data.dimension);
        if (unit < GLESDeviceState::kMaxTextureUnits)
            SetTextureTransform(unit, data.dimension, data.texGen, data.identityMatrix, data.matrix.GetPtr());
        SetTextureBias(unit, data.mipBias);
        if (stage.hasConstantColor)
        {
            // A named colour is read from the sheet when there is one; otherwise the binding's
            // literal colour is used.
            const Vector4f c = stage.constantColorName != -1 && sheet ? sheet->GetVector(stage.constantColorName)
                                                                      : stage.constantColor;
            const float color[4] = {c.x, c.y, c.z, c.w};
            GLES().TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
        }
        TextureUnitStateGLES& t = s.textures[unit];
        // Passing the unit's cached words lets SetTextureCombiners send only the words that
        // changed.
        SetTextureCombiners(t.combColor, t.combAlpha, stage.combColor, stage.combAlpha);
    }
    // Units past the applied stages are disabled, which also removes them from the texgen masks.
    for (int unit = count; unit < unitCount; ++unit)
    {
        TextureUnitStateGLES& t = s.textures[unit];
        if (!t.texEnabled)
            continue;
        ActivateTextureUnit(unit);
        GLES().Disable(GL_TEXTURE_2D);
        t.texEnabled = false;
        UpdateTexGenMasks(unit);
    }
    // Leaves unit 0 active, whichever unit was touched last.
    ActivateTextureUnit(0);
}

void GfxDevice::ForgetTextureStages()
{
    // Clearing both pointers makes the next SetTextureStage send everything again, even for the
    // same list.
    m_State->appliedTextureStages = nullptr;
    m_State->appliedPropertySheet = nullptr;
}

ShaderLab::TextureBindingList* GfxDevice::CreateTextureCombiners(int count, const ShaderLab::TextureBinding* stages,
                                                                 const ShaderLab::PropertySheet* sheet)
{
    // Rejects negative counts, more stages than units, and a null array when there are stages to
    // read; zero stages with a null array is accepted.
    if (count < 0 || count > GetTextureUnitCountGLES() || (count > 0 && stages == nullptr))
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        const UInt32 op = Operation(stages[i].combColor);
        // An interpolating operation with bit 5 or bit 6 set is refused.
        if ((op & 0x80) && (op & 0x60))
            return nullptr; // multiply-add forms
        const ShaderLab::TexEnv* env = sheet ? sheet->GetTexEnv(stages[i].texEnvName) : nullptr;
        // Only environments found in the sheet are checked; a missing sheet or name passes.
        if (env && !ShaderLab::TexEnv::IsDimensionSupported(env->GetBoundDimension()))
            return nullptr;
    }
    // The list keeps the stages pointer, not its contents, so the array must outlive the list;
    // SetTextureStage's reuse test compares that pointer.
    return VEZUD_NEW(ShaderLab::TextureBindingList, kMemRenderer){count, stages};
}

void GfxDevice::DeleteTextureCombiners(ShaderLab::TextureBindingList*& combiners)
{
    // The caller's pointer is nulled after the deletion.
    VezudDelete(combiners, kMemRenderer);
    combiners = nullptr;
}

void GfxDevice::DeleteTexture(int textureID)
{
    const GLuint name = static_cast<GLuint>(textureID);
    GLES().DeleteTextures(1, &name);
    // Every unit that cached this name is reset and its texgen bits recomputed, so SetTexture will
    // not skip binding a later texture that reuses the name.
    for (int unit = 0; unit < GetTextureUnitCountGLES(); ++unit)
    {
        TextureUnitStateGLES& t = m_State->textures[unit];
        if (t.textureID != textureID)
            continue;
        t.Invalidate();
        UpdateTexGenMasks(unit);
    }
}

void GfxDevice::ApplyTextureMatrices()
{
    const GLESFunctions& gl = GLES();
    GLESDeviceState& s = *m_State;
    // The matrix mode switches to GL_TEXTURE at most once, and only if some unit needs a load;
    // MODELVIEW is restored at the end only in that case.
    bool matrixModeChanged = false;
    auto textureMode = [&]()
    {
        if (!matrixModeChanged)
            gl.MatrixMode(GL_TEXTURE);
        matrixModeChanged = true;
    };
    for (int unit = 0; unit < GetTextureUnitCountGLES(); ++unit)
    {
        TextureUnitStateGLES& t = s.textures[unit];
        if (!t.texEnabled)
            continue;
        // Negative texGen values count as no generation.
        const int mode = t.texGen < 0 ? kTexGenNone : t.texGen;
        if (mode == kTexGenNone || mode == kTexGenObject)
        {
            // An identity already loaded on this unit needs no reload; identityMatrixLoaded is the
            // only record of what GL holds.
            if (t.identityMatrix && t.identityMatrixLoaded)
                continue;
            ActivateTextureUnit(unit);
            textureMode();
            if (t.identityMatrix)
                gl.LoadIdentity();
            else
                gl.LoadMatrixf(t.matrix.GetPtr());
            t.identityMatrixLoaded = t.identityMatrix;
            continue;
        }
        // Generated modes depend on the view and world matrices, so they reload on every call and
        // mark the unit as no longer holding identity.
        t.identityMatrixLoaded = false;
        // Unknown modes are skipped without touching the unit's GL matrix.
        if (mode > kTexGenCubeNormal)
            continue;
        ActivateTextureUnit(unit);
        textureMode();
        if (mode == kTexGenCubeReflect || mode == kTexGenCubeNormal)
        {
            gl.LoadIdentity();
            ErrorString("TexGen cube modes are not supported by OpenGLES!");
            continue;
        }
        Matrix4x4f m;
        // Eye-linear generation and sphere mapping both start from the combined view and world
        // matrices.
        VFP_Matrix4x4Multiply(&s.viewMatrix, &s.worldMatrix, &m);
        if (mode == kTexGenSphereMap)
        {
            // Normals into eye space, scaled to half length and moved to the middle: 0.5 + 0.5 n.
            m.m_Data[12] = m.m_Data[13] = m.m_Data[14] = 0.0F;
            // The length of the first column estimates the uniform scale. A length of 2 gives a
            // scale of 0.25, so unit normals map into 0..1; a zero length falls back to 0.5.
            const float length =
                std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]);
            const float scale = length > 0.0F ? 0.5F / length : 0.5F;
            Matrix4x4f st;
            // A z scale of 0 drops the normal's depth, and elements 12 and 13 add the 0.5 offset
            // to s and t.
            st.SetScale(Vector3f(scale, scale, 0.0F));
            st.m_Data[12] = 0.5F;
            st.m_Data[13] = 0.5F;
            Matrix4x4f sphere;
            VFP_Matrix4x4Multiply(&st, &m, &sphere);
            m = sphere;
        }
        Matrix4x4f loaded;
        // The unit's own matrix is applied on top of the generated transform.
        VFP_Matrix4x4Multiply(&t.matrix, &m, &loaded);
        gl.LoadMatrixf(loaded.GetPtr());
    }
    if (matrixModeChanged)
        gl.MatrixMode(GL_MODELVIEW);
}
