/*
 * Computes the texture coordinate at a ray-cast hit. It reads the hit triangle's three vertex
 * indices and one UV channel from a mesh collider's shared mesh, then blends the three UVs with
 * the hit's barycentric weights.
 */
#include "Runtime/Dynamics/RaycastHit.h"

#include <vector>

#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

Vector2f RaycastHitTextureCoordinate(Collider* collider, const Vector2f& barycentric, UInt32 faceID, int set)
{
    const Vector2f none(0.0F, 0.0F);
    auto* meshCollider = dynamic_cast<MeshCollider*>(collider);
    Mesh* mesh = meshCollider != nullptr ? static_cast<Mesh*>(meshCollider->GetSharedMesh()) : nullptr;
    UInt32 indices[3];
    if (mesh == nullptr || !mesh->GetTriangle(faceID, indices))
        return none;
    const UInt32 channels = mesh->GetAvailableChannels();
    int channel = -1;
    if (set == 1 && (channels & (1u << kShaderChannelTexCoord1)) != 0)
        channel = 1;
    else if ((channels & (1u << kShaderChannelTexCoord0)) != 0)
        channel = 0;
    if (channel < 0)
        return none;
    std::vector<Vector2f> uvs(mesh->GetVertexCount());
    mesh->GetUv(channel, uvs.data());
    const float u = barycentric.x, v = barycentric.y;
    // The weights are u for the second vertex, v for the third and the rest for the first. For
    // example, u = 0.2 and v = 0.3 give 0.5 to the first vertex.
    return uvs[indices[1]] * u + uvs[indices[2]] * v + uvs[indices[0]] * (1.0F - u - v);
}
