#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Shader;
class VertexLitLoop;
namespace Vezud
{
class Material;
}

// One material slot of a visible renderer, as the render loop queues it.
struct RenderObjectData
{
    Vezud::Material* material = nullptr;
    SInt16 queue = 0;
    UInt16 subsetIndex = 0;
    int materialIndex = 0;
    int staticBatchMeshID = 0;
    float distance = 0.0f;
    const VisibleRendererEntry* visible = nullptr;
    Shader* shader = nullptr;
};
typedef std::vector<RenderObjectData, STLAllocator<RenderObjectData, kMemRenderer>> RenderObjectList;

// One camera's render loop: the view it draws from, the queues of the current render and the vertex-lit
// pipeline's state. Lives as long as its camera.
struct RenderLoop
{
    explicit RenderLoop(Camera& owner);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    Camera* camera;
    Matrix4x4f viewMatrix;
    Vector3f cameraPosition;
    bool orthographic = false;
    int firstQueue = 0;
    int endQueue = 0;
    ShadowCullInput lightCullInput;
    RenderObjectList opaque;
    RenderObjectList transparent;
    ImageFilters imageFilters;
    VertexLitLoop* vertexLit;
};

// The render-queue split: up to 2500 opaque.
constexpr int kOpaqueQueueLimit = 2500;
