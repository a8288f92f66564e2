// Meshes, mesh filters and renderers from scripts.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// Wraps up to two native objects, then calls the named static method on the managed MeshProbe
// class. That method returns its observations as one string, which each test compares whole.
std::string Probe(const char* method, Object* first = nullptr, Object* second = nullptr)
{
    void* arguments[2] = {GetOrCreateScriptingWrapper(first), GetOrCreateScriptingWrapper(second)};
    return MonoTestHost::CallTestMethodForString("MeshProbe", method, arguments);
}

TEST(MeshBindings, VertexLimitAndMissingChannels)
{
    LogCapture log;
    // The probe's 65535-element assignment is accepted and read back. The larger one logs the
    // error and changes nothing.
    EXPECT_EQ(Probe("VertexLimit"), "65535 65535 0 0 0 0");
    EXPECT_TRUE(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
}

TEST(MeshBindings, ChannelsReadBackAsSet)
{
    EXPECT_EQ(Probe("Channels"), "1 -1 0.5,0.25 1,0 1:0.25 2:-2 6 0");
}

// Zero keeps the sub-meshes; the triangle list setter drops the others first, also when it refuses the indices.
TEST(MeshBindings, SubMeshesAndTriangleSetters)
{
    LogCapture log;
    // Besides the string, two errors must be logged: one for a triangle count that is not a
    // multiple of 3, and one for reading an out-of-range sub-mesh.
    EXPECT_EQ(Probe("SubMeshes"), "3 15 6 4 | 3 | 1 2 | 1 3 | 0 0");
    EXPECT_TRUE(
        log.Contains("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."));
    EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh index is out of bounds."));
}

// The managed CombineInstance array is read with the runtime's layout: meshes, sub-mesh indices and matrices.
TEST(MeshBindings, CombineMeshesReadsEveryInstance)
{
    LogCapture log;
    EXPECT_EQ(Probe("Combine"), "12 1 18 5 11 | 12");
    // Both the out-of-range sub-mesh and the combine into one of its own input meshes must be
    // logged.
    EXPECT_TRUE(log.Contains("Submesh index out of range!"));
    EXPECT_TRUE(log.Contains("Output mesh can't be the same as one of the input meshes!"));
}

TEST(MeshBindings, ManagedCompositesForwardWithTheirDefaults)
{
    EXPECT_EQ(Probe("Composites"), "8 1 3 2 3 1.5,1.5 7 8 1 8 8 0");
}

// The built-in default material under its resource ID, as the player finds it.
class DefaultMaterial
{
public:
    DefaultMaterial()
    {
        // A path-name persistent manager is installed only when none exists. The destructor
        // removes it only in that case, so a manager set up by another test is left alone.
        if (PersistentManagerInstance() == nullptr)
        {
            m_Manager = std::make_unique<PathNamePersistentManager>();
            SetPersistentManagerInstance(m_Manager.get());
        }
        InitializeBuiltinResources();
        const auto& resources = BuiltinResourceManagerInstance().GetResources();
        auto found = std::find_if(resources.begin(), resources.end(),
                                  [](const BuiltinResourceManager::Resource& r)
                                  { return std::string(r.name) == "Default-Diffuse.mat"; });
        // If the built-in entry is missing or has no ID, Get stays null and the test's ASSERT_NE
        // stops it.
        if (found == resources.end() || found->instanceID == 0)
            return;
        // The material is produced under the built-in resource's own instance ID, so lookups by
        // that ID from the managed side find it.
        m_Material = ProduceObject<Vezud::Material>(found->instanceID);
        m_Material->ResetToDefaults();
        m_Material->SetName("Default-Diffuse");
    }
    ~DefaultMaterial()
    {
        // The material is destroyed before the persistent manager is cleared, which reverses the
        // order of construction.
        if (m_Material != nullptr)
            DestroyObjectImmediate(m_Material);
        if (m_Manager != nullptr)
            SetPersistentManagerInstance(nullptr);
    }
    Vezud::Material* Get() const { return m_Material; }

private:
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    Vezud::Material* m_Material = nullptr;
};

TEST(MeshBindings, RendererMaterials)
{
    DefaultMaterial builtin;
    ASSERT_NE(builtin.Get(), nullptr);
    Vezud::GameObject* object = CreateGameObject("Shown", "Transform", "MeshRenderer", nullptr);
    Renderer* renderer = object->QueryComponent<Renderer>();
    ASSERT_NE(renderer, nullptr);
    // The renderer starts with no material slots, so the probe sees the empty case first.
    renderer->SetMaterialCount(0);

    // No slots: sharedMaterial is null, material copies the default into a new slot 0.
    EXPECT_EQ(Probe("Materials", renderer), "null 0 | Default-Diffuse (Instance) 1 True True | 2 True True 2");
    // Reading material created slot 0, and the probe's later assignment grew the renderer to two
    // slots.
    ASSERT_EQ(renderer->GetMaterialCount(), 2);

    EXPECT_EQ(Probe("NullMaterialArray", renderer), "material array is null");
    // Assigning a null material array leaves the slot count unchanged at 2.
    EXPECT_EQ(renderer->GetMaterialCount(), 2);

    Vezud::GameObject* bare = CreateGameObject("Bare", "Transform", "MeshRenderer", nullptr);
    Renderer* bareRenderer = bare->QueryComponent<Renderer>();
    bareRenderer->SetMaterialCount(0);
    // A second renderer is used so the empty-slot case starts again from zero slots.
    EXPECT_EQ(Probe("EmptySlot", bareRenderer), "1 True");

    // Destroys whatever materials the slots still hold, including the instance made by material,
    // before the game objects themselves.
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        if (Object* material = renderer->GetMaterial(i).Get())
            DestroyObjectImmediate(material);
    DestroyObjectImmediate(bare);
    DestroyObjectImmediate(object);
}

TEST(MeshBindings, RendererStateAndBounds)
{
    Vezud::GameObject* object = CreateGameObject("Shown", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    object->QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, 0));
    Mesh* mesh = ProduceObject<Mesh>();
    // One triangle spanning -1 to 1 in x and y, so the recalculated bounds are centred on the
    // origin in local space.
    const Vector3f points[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    mesh->SetVertices(points, 3);
    const UInt32 triangle[] = {0, 1, 2};
    mesh->SetIndices(triangle, 3, 0, 0);
    mesh->RecalculateBounds();
    object->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    // The probe sees the renderer at world x = 5, which comes from the transform position set
    // above.
    EXPECT_EQ(Probe("State", object->QueryComponent<Renderer>()), "False False True 5,0 1");
    DestroyObjectImmediate(object);
    DestroyObjectImmediate(mesh);
}

TEST(MeshBindings, SkinnedRendererBonesAndMesh)
{
    Vezud::GameObject* object = CreateGameObject("Skinned", "Transform", "SkinnedMeshRenderer", nullptr);
    Vezud::GameObject* bone = CreateGameObject("Bone", "Transform", nullptr);
    SkinnedMeshRenderer* renderer = object->QueryComponent<SkinnedMeshRenderer>();
    Transform* boneTransform = bone->QueryComponent<Transform>();

    Probe("SetBones", renderer, boneTransform);
    // The probe passes a two-element array: the bone transform and a null entry. The null entry is
    // kept as instance ID 0 rather than dropped.
    ASSERT_EQ(renderer->GetBones().size(), 2u);
    EXPECT_EQ(renderer->GetBones()[0].GetInstanceID(), boneTransform->GetInstanceID());
    EXPECT_EQ(renderer->GetBones()[1].GetInstanceID(), 0);
    // Passing null in place of the bone array empties the renderer's bones.
    Probe("SetBones", renderer, nullptr);
    EXPECT_TRUE(renderer->GetBones().empty());

    Mesh* mesh = ProduceObject<Mesh>();
    EXPECT_EQ(Probe("SkinnedMesh", renderer, mesh), "null True");
    // The probe read null before assigning the mesh, and the native renderer now holds exactly
    // that mesh.
    EXPECT_EQ(renderer->GetSharedMesh().Get(), mesh);
    DestroyObjectImmediate(bone);
    DestroyObjectImmediate(object);
    DestroyObjectImmediate(mesh);
}

TEST(MeshBindings, FilterSharedAndOwnMesh)
{
    Vezud::GameObject* object = CreateGameObject("Filtered", "Transform", "MeshFilter", nullptr);
    MeshFilter* filter = object->QueryComponent<MeshFilter>();
    Mesh* mesh = ProduceObject<Mesh>();
    mesh->SetName("Box");
    EXPECT_EQ(Probe("Filter", filter, mesh), "True True True True Box Instance True");

    // A mesh destroyed under its managed object: the filter keeps the stale ID, which resolves to null.
    Mesh* doomed = ProduceObject<Mesh>();
    // The wrapper is created while the mesh is alive, so the managed object remains after
    // DestroyObjectImmediate has removed the native mesh.
    MonoObject* wrapper = GetOrCreateScriptingWrapper(doomed);
    const SInt32 doomedID = doomed->GetInstanceID();
    DestroyObjectImmediate(doomed);
    void* arguments[2] = {GetOrCreateScriptingWrapper(filter), wrapper};
    MonoTestHost::CallTestMethod("MeshProbe", "SetSharedMesh", arguments);
    // The filter stores the destroyed mesh's ID as given, and only resolving it yields null.
    EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), doomedID);
    EXPECT_EQ(filter->GetSharedMesh().Get(), nullptr);

    DestroyObjectImmediate(object);
    DestroyObjectImmediate(mesh);
}
} // namespace
