// Internal calls of VezudEngine.Mesh.

#include <cstring>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Returns null when no scripting manager exists yet. Every caller therefore checks the result, or
// the class it picks from it, before allocating a managed array.
const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* scripting = GetScriptingManager();
    return scripting != nullptr ? &scripting->GetCommonClasses() : nullptr;
}

// The elements of a value-type array as the engine reads them: first element and count (null and 0 for null).
template <class T> const T* ArrayData(MonoArray* array, UInt32& count)
{
    // Setters hand the mesh the resulting pair as it is. A script that assigns null reaches the
    // mesh as a null pointer with a count of 0, not as an error.
    count = array != nullptr ? UInt32(GetScriptingArrayLength(array)) : 0u;
    // A zero-length array also yields null, so mono_array_addr is never taken on an empty array.
    return count != 0 ? mono_array_addr(array, T, 0) : nullptr;
}

// Copies count elements bytewise into a new managed array of klass in the current domain. The
// native T must therefore have the same size and layout as the managed element type. A null klass
// returns null without allocating.
template <class T> MonoArray* NewArray(MonoClass* klass, const T* data, size_t count)
{
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, uintptr_t(count));
    // The copy is skipped for an empty source, so data may be null when count is 0.
    if (array != nullptr && count != 0)
        std::memcpy(mono_array_addr(array, T, 0), data, count * sizeof(T));
    return array;
}

// A channel's elements in vertex order; empty when the mesh lacks the channel.
template <class T> MonoArray* ChannelArray(MonoObject* self, int channel, MonoClass* klass)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    if (mesh == nullptr || klass == nullptr)
        return nullptr;
    const VertexData& data = mesh->GetVertexData();
    // A missing channel gives a zero-length array rather than null. Only a missing mesh or class
    // makes the getter return null.
    const size_t count = data.HasChannel(channel) ? data.GetVertexCount() : 0;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, uintptr_t(count));
    if (array == nullptr || count == 0)
        return array;
    // Channel elements sit in the vertex data behind a stride iterator, so they are copied one at
    // a time instead of with a single memcpy.
    StrideIterator<T> element = data.GetChannelBegin<T>(channel);
    T* out = mono_array_addr(array, T, 0);
    for (size_t i = 0; i < count; ++i)
        out[i] = element[i];
    return array;
}

// The UInt32 indices are copied bit for bit into a managed int array, which relies on both element
// types being 4 bytes.
MonoArray* IndexArray(const std::vector<UInt32>& indices)
{
    return NewArray(mono_get_int32_class(), indices.data(), indices.size());
}

// Backs the managed constructor. The native mesh is reset to defaults and bound to the managed
// object before OnAfterLoad runs. If ProduceObject fails, the managed object is left without a
// native mesh and no error is raised.
void Mesh_Internal_Create(MonoObject* self)
{
    Mesh* mesh = ProduceObject<Mesh>();
    if (mesh == nullptr)
        return;
    mesh->ResetToDefaults();
    ConnectScriptingWrapperToObject(self, mesh);
    mesh->OnAfterLoad(4);
}

void Mesh_INTERNAL_CALL_Clear(MonoObject* self)
{
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->Clear();
}

int Mesh_get_vertexCount(MonoObject* self)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    return mesh != nullptr ? int(mesh->GetVertexCount()) : 0;
}

int Mesh_get_subMeshCount(MonoObject* self)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    return mesh != nullptr ? mesh->GetSubMeshCount() : 0;
}

// Zero (and below) keeps the sub-meshes: a script empties a mesh with Clear.
void Mesh_set_subMeshCount(MonoObject* self, int count)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    // Negative counts are ignored in the same way as zero.
    if (mesh != nullptr && count > 0)
        mesh->SetSubMeshCount(UInt32(count));
}

void Mesh_set_vertices(MonoObject* self, MonoArray* vertices)
{
    UInt32 count = 0;
    const Vector3f* data = ArrayData<Vector3f>(vertices, count);
    // A count of 65536 or more is refused with a logged error, and the mesh keeps its current
    // vertices. A count of 65535 still passes, as the test's "65535 65535" expects.
    if (count >= 65536)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    // The array is read before the mesh is resolved, so an oversized array logs the error even
    // when self has no native mesh.
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetVertices(data, count);
}

MonoArray* Mesh_get_vertices(MonoObject* self)
{
    const CommonScriptingClasses* classes = CommonClasses();
    // With no scripting manager the class is null, and ChannelArray returns null instead of an
    // empty array.
    return ChannelArray<Vector3f>(self, kShaderChannelVertex, classes != nullptr ? classes->vector3 : nullptr);
}

MonoArray* Mesh_get_normals(MonoObject* self)
{
    const CommonScriptingClasses* classes = CommonClasses();
    return ChannelArray<Vector3f>(self, kShaderChannelNormal, classes != nullptr ? classes->vector3 : nullptr);
}

MonoArray* Mesh_get_tangents(MonoObject* self)
{
    const CommonScriptingClasses* classes = CommonClasses();
    return ChannelArray<Vector4f>(self, kShaderChannelTangent, classes != nullptr ? classes->vector4 : nullptr);
}

MonoArray* Mesh_get_uv(MonoObject* self)
{
    const CommonScriptingClasses* classes = CommonClasses();
    return ChannelArray<Vector2f>(self, kShaderChannelTexCoord0, classes != nullptr ? classes->vector2 : nullptr);
}

MonoArray* Mesh_get_uv2(MonoObject* self)
{
    const CommonScriptingClasses* classes = CommonClasses();
    return ChannelArray<Vector2f>(self, kShaderChannelTexCoord1, classes != nullptr ? classes->vector2 : nullptr);
}

// Unlike the other channel getters, colors are written by Mesh::GetColors straight into the
// managed array's storage. The array is sized to GetVertexCount for that write.
MonoArray* Mesh_get_colors(MonoObject* self)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    const CommonScriptingClasses* classes = CommonClasses();
    if (mesh == nullptr || classes == nullptr || classes->color == nullptr)
        return nullptr;
    // A mesh without a color channel gets a zero-length array, and GetColors is not called.
    const size_t count = mesh->GetVertexData().HasChannel(kShaderChannelColor) ? mesh->GetVertexCount() : 0;
    MonoArray* array = mono_array_new(mono_domain_get(), classes->color, uintptr_t(count));
    if (array != nullptr && count != 0)
        mesh->GetColors(mono_array_addr(array, ColorRGBAf, 0));
    return array;
}

// Only set_vertices checks the length in this file. For normals and the other channel setters, the
// count goes to the mesh unchecked.
void Mesh_set_normals(MonoObject* self, MonoArray* normals)
{
    UInt32 count = 0;
    const Vector3f* data = ArrayData<Vector3f>(normals, count);
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetNormals(data, count);
}

void Mesh_set_tangents(MonoObject* self, MonoArray* tangents)
{
    UInt32 count = 0;
    const Vector4f* data = ArrayData<Vector4f>(tangents, count);
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetTangents(data, count);
}

void Mesh_set_uv(MonoObject* self, MonoArray* uvs)
{
    UInt32 count = 0;
    const Vector2f* data = ArrayData<Vector2f>(uvs, count);
    // Index 0 selects the first texture coordinate set, the one that get_uv reads from
    // kShaderChannelTexCoord0.
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetUv(0, data, count);
}

void Mesh_set_uv2(MonoObject* self, MonoArray* uvs)
{
    UInt32 count = 0;
    const Vector2f* data = ArrayData<Vector2f>(uvs, count);
    // Index 1 selects the second set, the one that get_uv2 reads from kShaderChannelTexCoord1.
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetUv(1, data, count);
}

void Mesh_set_colors(MonoObject* self, MonoArray* colors)
{
    UInt32 count = 0;
    const ColorRGBAf* data = ArrayData<ColorRGBAf>(colors, count);
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetColors(data, count);
}

MonoArray* Mesh_get_boneWeights(MonoObject* self)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    const CommonScriptingClasses* classes = CommonClasses();
    if (mesh == nullptr || classes == nullptr)
        return nullptr;
    const Mesh::BoneInfluenceContainer& skin = mesh->GetBoneWeights();
    // NewArray copies the BoneInfluence records bytewise into managed BoneWeight elements. A null
    // boneWeight class makes the result null.
    return NewArray(classes->boneWeight, skin.data(), skin.size());
}

void Mesh_set_boneWeights(MonoObject* self, MonoArray* weights)
{
    // The managed array's bytes are read directly as BoneInfluence, so the native struct must stay
    // 32 bytes like the managed element. The assert checks only the size, not the field order.
    static_assert(sizeof(BoneInfluence) == 32, "four weights, four bone indices");
    UInt32 count = 0;
    const BoneInfluence* data = ArrayData<BoneInfluence>(weights, count);
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetBoneWeights(data, count);
}

MonoArray* Mesh_get_bindposes(MonoObject* self)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    const CommonScriptingClasses* classes = CommonClasses();
    if (mesh == nullptr || classes == nullptr)
        return nullptr;
    const Mesh::MatrixContainer& poses = mesh->GetBindposes();
    // Each Matrix4x4f is copied bytewise into a managed Matrix4x4, so the two must share size and
    // element order.
    return NewArray(classes->matrix4x4, poses.data(), poses.size());
}

void Mesh_set_bindposes(MonoObject* self, MonoArray* poses)
{
    UInt32 count = 0;
    const Matrix4x4f* data = ArrayData<Matrix4x4f>(poses, count);
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetBindposes(data, count);
}

MonoArray* Mesh_get_triangles(MonoObject* self)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    if (mesh == nullptr)
        return nullptr;
    std::vector<UInt32> indices;
    mesh->GetTriangles(indices);
    // The temporary vector is freed on return, after its indices have been copied into the managed
    // array.
    return IndexArray(indices);
}

// The other sub-meshes are dropped first, also when the new triangles are refused.
void Mesh_set_triangles(MonoObject* self, MonoArray* triangles)
{
    UInt32 count = 0;
    const UInt32* data = ArrayData<UInt32>(triangles, count);
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    if (mesh == nullptr)
        return;
    mesh->SetSubMeshCount(1);
    // Sub-mesh 0 is written as a triangle list. It passes kMeshIndicesDirtyCollision, which
    // SetTrianglesDontRebuildCollisionTriangles leaves out.
    mesh->SetIndices(data, count, 0, kMeshIndicesDirtyCollision);
}

MonoArray* Mesh_GetTriangles(MonoObject* self, int subMesh)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    if (mesh == nullptr)
        return nullptr;
    std::vector<UInt32> indices;
    // A negative subMesh wraps on the cast; for example, -1 becomes 4294967295. It is left to
    // GetTriangles to reject, as the test's "Submesh index is out of bounds" log shows.
    mesh->GetTriangles(indices, UInt32(subMesh));
    return IndexArray(indices);
}

void Mesh_SetTriangles(MonoObject* self, MonoArray* triangles, int subMesh)
{
    UInt32 count = 0;
    const UInt32* data = ArrayData<UInt32>(triangles, count);
    // Unlike set_triangles, this leaves the sub-mesh count as it is and writes only the given
    // index.
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetIndices(data, count, UInt32(subMesh), kMeshIndicesDirtyCollision);
}

MonoArray* Mesh_GetTriangleStrip(MonoObject* self, int subMesh)
{
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    if (mesh == nullptr)
        return nullptr;
    std::vector<UInt32> indices;
    mesh->GetTriangleStrip(indices, UInt32(subMesh));
    return IndexArray(indices);
}

void Mesh_SetTriangleStrip(MonoObject* self, MonoArray* triangles, int subMesh)
{
    UInt32 count = 0;
    const UInt32* data = ArrayData<UInt32>(triangles, count);
    // kMeshIndicesStrip stores the indices as a strip, so GetTriangleStrip returns them in that
    // form.
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetIndices(data, count, UInt32(subMesh), kMeshIndicesStrip | kMeshIndicesDirtyCollision);
}

void Mesh_SetTrianglesDontRebuildCollisionTriangles(MonoObject* self, MonoArray* triangles, MonoBoolean strip,
                                                    int subMesh)
{
    UInt32 count = 0;
    const UInt32* data = ArrayData<UInt32>(triangles, count);
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetIndices(data, count, UInt32(subMesh), ScriptingBoolToBool(strip) ? kMeshIndicesStrip : 0);
}

void Mesh_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    // Results come back through the out parameter. A missing mesh writes AABB::zero, so the caller
    // never reads an unset value.
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    *value = mesh != nullptr ? mesh->GetLocalAABB() : AABB::zero;
}

void Mesh_INTERNAL_set_bounds(MonoObject* self, const AABB* value)
{
    // value is dereferenced without a check, so the managed side must always pass a valid AABB.
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->SetBounds(*value);
}

void Mesh_INTERNAL_CALL_RecalculateBounds(MonoObject* self)
{
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->RecalculateBounds();
}

void Mesh_INTERNAL_CALL_RecalculateNormals(MonoObject* self)
{
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->RecalculateNormals();
}

void Mesh_Optimize(MonoObject* self)
{
    if (Mesh* mesh = RequireNativeObject<Mesh>(self))
        mesh->Optimize();
}

// Where the fields of the managed CombineInstance lie, read from the runtime for the array's element class.
struct CombineInstanceLayout
{
    // A size of 0 and offsets of -1 mean "not found". IsValid fails until every field has been
    // located and the size survives the bounds check.
    int size = 0;
    int mesh = -1;
    int subMeshIndex = -1;
    int transform = -1;
    bool IsValid() const { return size > 0 && mesh >= 0 && subMeshIndex >= 0 && transform >= 0; }
};

// Reads the element size and field offsets from the runtime for the actual element class, instead
// of assuming a C++ struct layout.
CombineInstanceLayout LayoutForElementClass(MonoClass* elementClass)
{
    CombineInstanceLayout layout;
    if (elementClass == nullptr)
        return layout;
    layout.size = mono_class_array_element_size(elementClass);
    layout.mesh = ValueTypeFieldOffset(elementClass, "m_Mesh");
    layout.subMeshIndex = ValueTypeFieldOffset(elementClass, "m_SubMeshIndex");
    layout.transform = ValueTypeFieldOffset(elementClass, "m_Transform");
    // Each field must fit inside one element: a pointer-sized mesh reference, a 4-byte index and a
    // whole Matrix4x4f. If Matrix4x4f takes 64 bytes, a transform at offset 16 in a 72-byte
    // element fails (16 + 64 > 72), and size drops to 0 so IsValid fails.
    if (layout.mesh + int(sizeof(void*)) > layout.size || layout.subMeshIndex + 4 > layout.size ||
        layout.transform + int(sizeof(Matrix4x4f)) > layout.size)
        layout.size = 0;
    return layout;
}

void Mesh_CombineMeshes(MonoObject* self, MonoArray* combine, MonoBoolean mergeSubMeshes, MonoBoolean useMatrices)
{
    MeshCombineInstances instances;
    // A null array is not an error. CombineMeshes still runs, with an empty instance list.
    if (combine != nullptr)
    {
        MonoClass* arrayClass = mono_object_get_class(reinterpret_cast<MonoObject*>(combine));
        const CombineInstanceLayout layout = LayoutForElementClass(mono_class_get_element_class(arrayClass));
        // A layout that cannot be read raises a managed exception and returns before the target
        // mesh is touched.
        if (!layout.IsValid())
        {
            RaiseVezudException("CombineInstance has no mesh, sub-mesh index or transform field.");
            return;
        }
        const int count = GetScriptingArrayLength(combine);
        instances.resize(size_t(count));
        // Elements are stepped through by the runtime's element size. The base address is taken
        // only for a non-empty array.
        const char* elements = count > 0 ? mono_array_addr_with_size(combine, layout.size, 0) : nullptr;
        for (int i = 0; i < count; ++i)
        {
            // For example, with a 96-byte element, element 2 starts 192 bytes after the first.
            const char* element = elements + size_t(i) * size_t(layout.size);
            MonoObject* meshObject = nullptr;
            // The object reference is copied out with memcpy rather than through a typed pointer
            // cast, so no alignment of the offset is assumed.
            std::memcpy(&meshObject, element + layout.mesh, sizeof(meshObject));
            MeshCombineInstance& instance = instances[size_t(i)];
            instance.mesh = ScriptingObjectToNative<Mesh>(meshObject);
            // The sub-mesh index is copied without range checks. Out-of-range values surface later
            // in CombineMeshes, as the test's "Submesh index out of range!" log shows.
            std::memcpy(&instance.subMeshIndex, element + layout.subMeshIndex, sizeof(SInt32));
            std::memcpy(instance.transform.GetPtr(), element + layout.transform, sizeof(Matrix4x4f));
        }
    }
    // The target is resolved only after the array has been read, so a bad element layout raises
    // even when self has no native mesh.
    Mesh* mesh = RequireNativeObject<Mesh>(self);
    if (mesh == nullptr)
        return;
    CombineMeshes(instances, *mesh, ScriptingBoolToBool(mergeSubMeshes), ScriptingBoolToBool(useMatrices));
}
} // namespace

// Binds each function above to the Mesh managed method named by its suffix. It must run before any
// script calls those methods.
void RegisterMeshBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Mesh, Internal_Create);
    VEZUD_BIND_INTERNAL_CALL(Mesh, INTERNAL_CALL_Clear);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_vertexCount);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_subMeshCount);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_subMeshCount);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_vertices);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_vertices);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_normals);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_normals);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_tangents);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_tangents);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_uv);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_uv);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_uv2);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_uv2);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_colors);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_colors);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_boneWeights);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_boneWeights);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_bindposes);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_bindposes);
    VEZUD_BIND_INTERNAL_CALL(Mesh, get_triangles);
    VEZUD_BIND_INTERNAL_CALL(Mesh, set_triangles);
    VEZUD_BIND_INTERNAL_CALL(Mesh, GetTriangles);
    VEZUD_BIND_INTERNAL_CALL(Mesh, SetTriangles);
    VEZUD_BIND_INTERNAL_CALL(Mesh, GetTriangleStrip);
    VEZUD_BIND_INTERNAL_CALL(Mesh, SetTriangleStrip);
    VEZUD_BIND_INTERNAL_CALL(Mesh, SetTrianglesDontRebuildCollisionTriangles);
    VEZUD_BIND_INTERNAL_CALL(Mesh, INTERNAL_get_bounds);
    VEZUD_BIND_INTERNAL_CALL(Mesh, INTERNAL_set_bounds);
    VEZUD_BIND_INTERNAL_CALL(Mesh, INTERNAL_CALL_RecalculateBounds);
    VEZUD_BIND_INTERNAL_CALL(Mesh, INTERNAL_CALL_RecalculateNormals);
    VEZUD_BIND_INTERNAL_CALL(Mesh, Optimize);
    VEZUD_BIND_INTERNAL_CALL(Mesh, CombineMeshes);
}
