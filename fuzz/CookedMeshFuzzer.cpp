// The cooked-mesh reader over arbitrary bytes; what it accepts becomes a shape that a few rays are cast on.

#include <cstddef>
#include <cstdint>

#include "Platform/Physics/Physics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The SDK and its scene are created once, as statics, and shared by every run.
    static Physics::SDK* sdk = Physics::CreateSDK(nullptr, nullptr);
    static Physics::Scene* scene = sdk->CreateScene(Physics::SceneDesc());
    // The first byte picks the kind; the rest is the cooked data.
    if (size == 0)
        return 0;
    Physics::BytesStream stream;
    // The stream holds only the bytes after the kind byte.
    stream.bytes.assign(bytes + 1, bytes + size);
    Physics::ShapeDesc shape;
    // An even first byte cooks a triangle mesh and an odd one a convex mesh. A null result ends
    // the run before any actor exists.
    if ((bytes[0] & 1) == 0)
    {
        shape.type = Physics::kShapeTriangleMesh;
        shape.triangleMesh = sdk->CreateTriangleMesh(stream);
        if (shape.triangleMesh == nullptr)
            return 0;
    }
    else
    {
        shape.type = Physics::kShapeConvex;
        shape.convexMesh = sdk->CreateConvexMesh(stream);
        if (shape.convexMesh == nullptr)
            return 0;
    }
    Physics::ActorDesc actorDesc;
    actorDesc.shapes = &shape;
    actorDesc.shapeCount = 1;
    Physics::Actor* actor = scene->CreateActor(actorDesc);
    if (actor != nullptr)
    {
        // Three rays: along +z from z = -10, down along -z through (0.5, 0.5) from z = 10, and
        // from x = -10 along +x tilted slightly in y.
        const Physics::Ray rays[] = {
            {{0, 0, -10}, {0, 0, 1}}, {{0.5f, 0.5f, 10}, {0, 0, -1}}, {{-10, 0, 0}, {1, 0.1f, 0}}};
        for (const Physics::Ray& ray : rays)
        {
            Physics::RaycastHit hit;
            // A hit on a triangle mesh that reports a face ID at or past the triangle count traps,
            // so an out-of-range face shows up as a crash.
            if (actor->GetShapes()[0]->Raycast(ray, 100.0f, 0xFFFFFFFF, hit, false) && shape.triangleMesh != nullptr &&
                hit.faceID >= shape.triangleMesh->GetTriangleCount())
                __builtin_trap();
        }
        (void)actor->GetShapes()[0]->GetWorldBounds();
        // The actor is released before the mesh its shape was built from.
        scene->ReleaseActor(*actor);
    }
    // triangleMesh is set only on the even path, so it picks which kind of mesh to release.
    if (shape.triangleMesh != nullptr)
        sdk->ReleaseTriangleMesh(*shape.triangleMesh);
    else
        sdk->ReleaseConvexMesh(*shape.convexMesh);
    return 0;
}
