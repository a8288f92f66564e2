/*
 * Implements a texture property's environment: the texture a stage binds, its dimension, its mip
 * bias and its texture-coordinate transform. Bind and SetTexture record the texture and link the
 * environment into the texture's list, from which SetUVScale and SetMipBias are driven; binding no
 * object, or destruction, unlinks it. The transform setters store scale, offset, pivot and
 * rotation and rebuild m_Matrix, while m_IdentityMatrix records that no transform has been set.
 * PrepareData and ComputeTextureMatrix turn this state into the per-stage device record.
 */
#include "External/shaderlab/Library/TexEnv.h"

#include <cmath>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace ShaderLab
{
namespace
{
// Transform inputs this close to their neutral value snap to it; for example, SetOffset(1e-7, 0)
// stores 0 and leaves the identity flag set.
constexpr float kTransformEpsilon = 1e-6F;

bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) < kTransformEpsilon;
}
} // namespace

const char* TextureDimensionName(int dimension)
{
    static const char* const kNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    // Negative or too-large dimensions give "unknown" instead of reading outside the table.
    return dimension >= 0 && dimension < kTexDimCount ? kNames[dimension] : "unknown";
}

TexEnv::TexEnv()
    : m_ListNode(this)
{
    ResetMatrix();
}

TexEnv::TexEnv(int dimension, int texGen, const char* defaultTextureName, const char* matrixName)
    : m_ListNode(this)
{
    ResetMatrix();
    m_DeclaredDimension = m_BoundDimension = dimension;
    m_TexGen = texGen;
    // Null or empty names give -1, meaning no default texture, and without a matrix name the
    // environment's own identity matrix is used.
    m_DefaultTextureName =
        defaultTextureName != nullptr && *defaultTextureName != '\0' ? PropertyNameToID(defaultTextureName) : -1;
    const bool hasMatrix = matrixName != nullptr && *matrixName != '\0';
    m_MatrixName = hasMatrix ? PropertyNameToID(matrixName) : -1;
    m_IdentityMatrix = !hasMatrix;
}

TexEnv::TexEnv(const TexEnv& other)
    : m_BoundDimension(other.m_BoundDimension)
    , m_DeclaredDimension(other.m_DeclaredDimension)
    , m_TextureID(other.m_TextureID)
    , m_EffectiveTextureID(other.m_EffectiveTextureID)
    , m_ListNode(this)
    , m_Owner(other.m_Owner)
    , m_ScaleOffset(other.m_ScaleOffset)
    , m_UVScaleX(other.m_UVScaleX)
    , m_UVScaleY(other.m_UVScaleY)
    , m_MipBias(other.m_MipBias)
    , m_Matrix(other.m_Matrix)
    , m_MatrixName(other.m_MatrixName)
    , m_ScaleX(other.m_ScaleX)
    , m_ScaleY(other.m_ScaleY)
    , m_OffsetX(other.m_OffsetX)
    , m_OffsetY(other.m_OffsetY)
    , m_PivotX(other.m_PivotX)
    , m_PivotY(other.m_PivotY)
    , m_Rotation(other.m_Rotation)
    , m_IdentityMatrix(other.m_IdentityMatrix)
    , m_TexGen(other.m_TexGen)
    , m_DefaultTextureName(other.m_DefaultTextureName)
{
    // The copy joins the source's texture list just before it, so it gets that texture's
    // notifications too; the const_cast exists only to link against the const source's node.
    if (other.m_ListNode.IsInList())
        ListNode<TexEnv>::InsertBefore(const_cast<ListNode<TexEnv>&>(other.m_ListNode), m_ListNode);
}

TexEnv::~TexEnv()
{
    // Unlinking stops the texture's list from keeping a node of a destroyed environment.
    m_ListNode.RemoveFromList();
}

void TexEnv::Bind(int textureID, int dimension, Texture* texture, Vector4f* scaleOffset)
{
    m_TextureID = textureID;
    m_ScaleOffset = scaleOffset;
    m_EffectiveTextureID = textureID;
    // An empty binding borrows the effective texture of the environment found for the default
    // texture name; m_TextureID stays 0, so HasTexture stays false.
    if (textureID == 0 && m_DefaultTextureName != -1)
        if (const TexEnv* fallback = FindDefaultTextureEnv(m_DefaultTextureName))
            m_EffectiveTextureID = fallback->GetEffectiveTextureID();
    // UV scale, dimension and mip bias are reset before the texture, if there is one, supplies its
    // own values.
    m_UVScaleX = m_UVScaleY = 1.0F;
    m_BoundDimension = dimension;
    m_MipBias = 0.0F;
    if (texture == nullptr)
    {
        // With no texture object nothing can notify this environment, so it leaves any list it was
        // in.
        m_ListNode.RemoveFromList();
        return;
    }
    m_UVScaleX = texture->GetUVScaleX();
    m_UVScaleY = texture->GetUVScaleY();
    m_MipBias = texture->GetSettings().m_MipBias;
    texture->GetTexEnvList().PushBack(m_ListNode);
    // A mismatch is only logged and the texture stays bound; a declared kTexDimAny accepts every
    // dimension.
    if (m_DeclaredDimension != kTexDimAny && dimension != m_DeclaredDimension)
        ErrorString(Format("Error assigning %s texture to %s texture property: Dimensions must match",
                           TextureDimensionName(dimension), TextureDimensionName(m_DeclaredDimension)));
}

void TexEnv::SetTexture(Texture* texture, Vector4f* texelInfo, int builtinVectorIndex)
{
    if (texture == nullptr)
    {
        Bind(0, kTexDimNone, nullptr, nullptr);
        return;
    }
    Bind(texture->GetTextureID(), texture->GetTextureDimension(), texture, nullptr);
    const Vector4f info(texture->GetTexelSizeX(), texture->GetTexelSizeY(), static_cast<float>(texture->GetGLWidth()),
                        static_cast<float>(texture->GetGLHeight()));
    if (texelInfo != nullptr)
        *texelInfo = info;
    // The device vector is written only when a device exists and the index lies below
    // kVectorCount.
    if (builtinVectorIndex != -1 && GfxDeviceInstance() != nullptr &&
        builtinVectorIndex < BuiltinShaderParamValues::kVectorCount)
        GetGfxDevice().GetBuiltinParamValues().vectors[builtinVectorIndex] = info;
}

void TexEnv::BindDeviceTexture(int textureID, float uvScaleX, float uvScaleY)
{
    m_EffectiveTextureID = textureID;
    // A bare device texture has no object to send notifications, so the environment leaves any
    // texture list and drops its scale-offset pointer.
    m_ListNode.RemoveFromList();
    m_UVScaleX = uvScaleX;
    m_UVScaleY = uvScaleY;
    m_ScaleOffset = nullptr;
    m_MipBias = 0.0F;
}

void TexEnv::MarkOwnerDirty()
{
    if (m_Owner != nullptr)
        m_Owner->MarkOwnerDirty();
}

void TexEnv::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    // The UV scale is folded into the stored scale, so a UV scale of 0.5 with a scale of 2 stores
    // 1.
    if (m_ScaleOffset != nullptr)
        *m_ScaleOffset = Vector4f(x * m_ScaleX, y * m_ScaleY, m_OffsetX, m_OffsetY);
    MarkOwnerDirty();
}

void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
    MarkOwnerDirty();
}

void TexEnv::SetScale(float x, float y)
{
    if (NearlyEqual(x, 1.0F) && NearlyEqual(y, 1.0F))
    {
        m_ScaleX = m_ScaleY = 1.0F;
    }
    else
    {
        m_ScaleX = x;
        m_ScaleY = y;
        m_IdentityMatrix = false;
    }
    RebuildMatrix();
}

void TexEnv::SetOffset(float x, float y)
{
    if (NearlyEqual(x, 0.0F) && NearlyEqual(y, 0.0F))
    {
        m_OffsetX = m_OffsetY = 0.0F;
    }
    else
    {
        m_OffsetX = x;
        m_OffsetY = y;
        m_IdentityMatrix = false;
    }
    RebuildMatrix();
}

void TexEnv::SetRotation(float degrees)
{
    m_Rotation = degrees;
    // A rotation below the epsilon is still stored and passed to RebuildMatrix, but it leaves the
    // identity flag as it was.
    if (std::fabs(degrees) >= kTransformEpsilon)
        m_IdentityMatrix = false;
    RebuildMatrix();
}

void TexEnv::SetPivot(float x, float y)
{
    m_PivotX = x;
    m_PivotY = y;
    RebuildMatrix();
}

void TexEnv::SetScaleOffsetComponent(int index, float value)
{
    if (index < 0 || index > 3)
        return;
    float* components[4] = {&m_ScaleX, &m_ScaleY, &m_OffsetX, &m_OffsetY};
    *components[index] = value;
    m_IdentityMatrix = false;
    // With a rotation every entry depends on it, so the whole matrix is rebuilt; otherwise only
    // the scale entries 0 and 5 and the translation entries 12 and 13 are patched in place.
    if (m_Rotation != 0.0F)
    {
        RebuildMatrix();
        return;
    }
    m_Matrix[0] = m_ScaleX;
    m_Matrix[5] = m_ScaleY;
    m_Matrix[12] = m_OffsetX;
    m_Matrix[13] = m_OffsetY;
}

void TexEnv::SetMatrix(const Matrix4x4f& matrix)
{
    // An explicit matrix also drops any matrix property, which ComputeTextureMatrix would
    // otherwise read in its place.
    m_MatrixName = -1;
    m_Matrix = matrix;
    m_IdentityMatrix = false;
}

void TexEnv::ResetMatrix()
{
    m_MatrixName = -1;
    m_Matrix.SetIdentity();
    m_IdentityMatrix = true;
    m_ScaleX = m_ScaleY = 1.0F;
    m_OffsetX = m_OffsetY = 0.0F;
    m_PivotX = m_PivotY = 0.0F;
    m_Rotation = 0.0F;
}

void TexEnv::RebuildMatrix()
{
    // The matrix is column-major with translation in entries 12 and 13: scale, then rotation about
    // the pivot, then the offset. With pivot (0.5, 0.5), rotation 90 and unit scale, c = 0 and s =
    // 1, which gives m[12] = 0 and m[13] = 1, so UV (1, 0.5) maps to (0.5, 0).
    float c = 1.0F, s = 0.0F;
    if (m_Rotation != 0.0F)
    {
        const float angle = m_Rotation / 360.0F * 2.0F * 3.1415927F;
        c = std::cos(angle);
        s = std::sin(angle);
    }
    const float sx = m_ScaleX, sy = m_ScaleY, px = m_PivotX, py = m_PivotY;
    m_Matrix.SetZero();
    m_Matrix[0] = sx * c;
    m_Matrix[1] = -s * sx;
    m_Matrix[4] = sy * s;
    m_Matrix[5] = sy * c;
    m_Matrix[10] = 1.0F;
    m_Matrix[12] = px + m_OffsetX - px * sx * c - sy * s * py;
    m_Matrix[13] = py + m_OffsetY + s * sx * px - py * sy * c;
    m_Matrix[15] = 1.0F;
}

void TexEnv::PrepareData(int propertyID, const PropertySheet* sheet, TexEnvData& data)
{
    if (m_EffectiveTextureID == 0)
    {
        // Nothing bound anywhere: the device's default texture of the declared dimension, kept.
        m_EffectiveTextureID = GetDefaultTextureID(m_DeclaredDimension);
        if (m_BoundDimension == kTexDimNone || m_BoundDimension == kTexDimAny)
            m_BoundDimension = kTexDim2D;
    }
    data.textureID = m_EffectiveTextureID;
    data.propertyID = propertyID;
    data.mipBias = m_MipBias;
    data.dimension = m_BoundDimension;
    data.texGen = m_TexGen;
    ComputeTextureMatrix(sheet, data.matrix, data.identityMatrix);
}

bool TexEnv::IsDimensionSupported(int dimension)
{
    // Cube textures are gated on render-to-cubemap support and 3-D textures on 3-D texture
    // support.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (dimension == kTexDim3D)
        return caps.has3DTexture;
    if (dimension == kTexDimCube)
        return caps.hasRenderToCubemap;
    return true;
}

void TexEnv::ComputeTextureMatrix(const PropertySheet* sheet, Matrix4x4f& matrix, bool& identity) const
{
    // A named matrix property takes precedence over the own matrix and is never reported as
    // identity, even when the lookup fails and the identity matrix is used.
    if (m_MatrixName != -1)
    {
        const Matrix4x4f* found = FindMatrixProperty(sheet, m_MatrixName);
        matrix = found != nullptr ? *found : Matrix4x4f::identity;
        identity = false;
    }
    else
    {
        matrix = m_Matrix;
        identity = m_IdentityMatrix;
    }
    // Entries column*4+0 and column*4+1 form rows 0 and 1, so both the u and v outputs are scaled,
    // translation included; a UV scale of (0.5, 0.25) on identity gives m[0] = 0.5 and m[5] =
    // 0.25.
    if (m_UVScaleX != 1.0F || m_UVScaleY != 1.0F)
    {
        for (int column = 0; column < 4; ++column)
        {
            matrix[column * 4 + 0] *= m_UVScaleX;
            matrix[column * 4 + 1] *= m_UVScaleY;
        }
        identity = false;
    }
}
} // namespace ShaderLab
