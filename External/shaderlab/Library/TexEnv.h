#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

class Texture;

namespace ShaderLab
{
class PropertySheet;

// Texture dimensions as properties declare them and textures report them.
enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
    kTexDimCount = 6
};

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" outside them.
const char* TextureDimensionName(int dimension);

enum TexGenMode
{
    kTexGenNone = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5
};

// What the device binds on a texture unit, prepared from an environment for each stage.
struct TexEnvData
{
    int textureID = 0;
    int propertyID = -1;
    float mipBias = 0.0F;
    int dimension = kTexDim2D;
    int texGen = kTexGenNone;
    bool identityMatrix = true;
    Matrix4x4f matrix;
};

// A texture property's environment: the bound texture, its declared and bound dimensions, the default texture
// used while none is bound, the texture transform (scale, offset, rotation about a pivot, or a matrix
// property) and the coordinate generation. Bound environments are linked into their texture's list, which
// tells them of UV-scale and mip-bias changes.
class TexEnv
{
public:
    TexEnv();
    // A property's environment as a shader declares it: dimension, coordinate generation, default texture
    // name, matrix property name (empty: the own matrix).
    TexEnv(int dimension, int texGen, const char* defaultTextureName, const char* matrixName);
    // Every field copied; linked into the same texture's list as the source.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    void SetOwner(PropertySheet* owner) { m_Owner = owner; }
    PropertySheet* GetOwner() const { return m_Owner; }

    // Binds a texture ID (0 none: the default texture's) with the texture object when there is one; logs a
    // dimension mismatch and keeps the binding.
    void Bind(int textureID, int dimension, Texture* texture, Vector4f* scaleOffset);
    // Bind of a texture or nothing; the texel size and GPU size go to texelInfo when given and to the device's
    // built-in vector builtinVectorIndex when not -1.
    void SetTexture(Texture* texture, Vector4f* texelInfo, int builtinVectorIndex);
    // GUI drawing: a device texture without an object.
    void BindDeviceTexture(int textureID, float uvScaleX, float uvScaleY);

    // From the bound texture's notifications.
    void SetUVScale(float x, float y);
    void SetMipBias(float bias);

    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    void SetRotation(float degrees);
    void SetPivot(float x, float y);
    // index 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetScaleOffsetComponent(int index, float value);
    void SetMatrix(const Matrix4x4f& matrix);
    void ResetMatrix();
    void SetTexGen(int mode) { m_TexGen = mode; }
    void SetMatrixName(int propertyID)
    {
        m_MatrixName = propertyID;
        m_IdentityMatrix = false;
    }
    void SetDeclaredDimension(int dimension) { m_DeclaredDimension = dimension; }
    void SetEffectiveTextureID(int textureID) { m_EffectiveTextureID = textureID; }
    void SetScaleOffsetValue(Vector4f* value) { m_ScaleOffset = value; }

    // The device record of a stage: the effective texture (with none, the device's default for the declared
    // dimension, kept here; a bound dimension of 0 or 5 becomes 2), bias, dimension, generation and matrix.
    void PrepareData(int propertyID, const PropertySheet* sheet, TexEnvData& data);

    // 3-D and cube textures need their device capabilities; every other dimension is supported.
    static bool IsDimensionSupported(int dimension);

    // The matrix the device gets: the matrix property's (built-in, sheet, global sheet, identity) or the own,
    // with the UV scale applied to its first two rows.
    void ComputeTextureMatrix(const PropertySheet* sheet, Matrix4x4f& matrix, bool& identity) const;

    bool HasTexture() const { return m_TextureID != 0; }
    int GetTextureID() const { return m_TextureID; }
    int GetEffectiveTextureID() const { return m_EffectiveTextureID; }
    int GetBoundDimension() const { return m_BoundDimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    int GetTexGen() const { return m_TexGen; }
    int GetDefaultTextureName() const { return m_DefaultTextureName; }
    int GetMatrixName() const { return m_MatrixName; }
    float GetMipBias() const { return m_MipBias; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    float GetOffsetX() const { return m_OffsetX; }
    float GetOffsetY() const { return m_OffsetY; }
    float GetRotation() const { return m_Rotation; }
    bool IsIdentityMatrix() const { return m_IdentityMatrix; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    Vector4f* GetScaleOffsetValue() const { return m_ScaleOffset; }
    bool IsInTextureList() const { return m_ListNode.IsInList(); }
    ListNode<TexEnv>& GetListNode() { return m_ListNode; }

private:
    void RebuildMatrix();
    void MarkOwnerDirty();

    int m_BoundDimension = kTexDimNone;
    int m_DeclaredDimension = kTexDimAny;
    int m_TextureID = 0;
    int m_EffectiveTextureID = 0;
    ListNode<TexEnv> m_ListNode;
    PropertySheet* m_Owner = nullptr;
    Vector4f* m_ScaleOffset = nullptr;
    float m_UVScaleX = 1.0F;
    float m_UVScaleY = 1.0F;
    float m_MipBias = 0.0F;
    Matrix4x4f m_Matrix;
    int m_MatrixName = -1;
    float m_ScaleX = 1.0F, m_ScaleY = 1.0F;
    float m_OffsetX = 0.0F, m_OffsetY = 0.0F;
    float m_PivotX = 0.0F, m_PivotY = 0.0F;
    float m_Rotation = 0.0F;
    bool m_IdentityMatrix = true;
    int m_TexGen = kTexGenNone;
    int m_DefaultTextureName = -1;
};
} // namespace ShaderLab
