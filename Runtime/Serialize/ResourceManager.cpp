/*
 * Keeps the game's resource map and the engine's built-in resource table. ResourceManager maps
 * lower-cased paths to objects in a multimap, so one path can name several objects. Transfer moves
 * that map through a vector of pairs. After a read it sorts the dependency list by instance ID,
 * because PreloadDependencies finds entries in it by binary search. BuiltinResourceManager is a
 * lazily built singleton. Initialize fills its table of name, class, path ID and instance ID and
 * sorts it by name, then class. GetResource binary-searches that order and resolves the stored
 * instance ID to an object.
 */
#include "Runtime/Serialize/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// One (path, object) entry as it is serialized.
struct ResourceContainerPair
{
    DECLARE_SERIALIZE_TYPE(pair)
    std::string first;
    PPtr<Object> second;
    // Fields go in a fixed order, path first and object second, and reading expects the same
    // order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Comparator for lower_bound over m_DependentAssets; it uses the same key as SortDependentAssets,
// so the search is only correct on a sorted list.
bool DependencyLess(const ResourceManager_Dependency& entry, SInt32 instanceID)
{
    return entry.m_Object.GetInstanceID() < instanceID;
}
} // namespace

// Copies the name and lower-cases it one char at a time, so "Items/BALL" becomes "items/ball".
// GetPathRange folds its argument the same way, so container keys must already be stored
// lower-cased to be found.
std::string ToResourceKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        c = ToLower(c);
    return key;
}

// ---- ResourceManager -------------------------------------------------------------------------

ResourceManager::ResourceManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The map goes through a vector of pairs; the reference visitor sees a copy, so the map is unchanged.
    std::vector<ResourceContainerPair> container;
    // Writing: the multimap is flattened into pairs in key order, and equal keys keep their
    // insertion order.
    if (!transfer.IsReading())
        for (const auto& entry : m_Container)
            container.push_back(ResourceContainerPair{entry.first, entry.second});
    transfer.Transfer(container, "m_Container");
    if (transfer.IsReading())
    {
        // Reading replaces the map instead of merging. emplace places each new pair after existing
        // equal keys, so several objects under one path come back in their written order.
        m_Container.clear();
        for (ResourceContainerPair& entry : container)
            m_Container.emplace(entry.first, entry.second);
    }
    // The dependency list is read as stored and then sorted, because its order in the data is not
    // relied on and PreloadDependencies needs it ordered by instance ID.
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if (transfer.IsReading())
        SortDependentAssets();
}

void ResourceManager::SortDependentAssets()
{
    // stable_sort keeps entries with equal instance IDs in their original order, and lower_bound
    // then finds the first of them.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
                     { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    // An unknown path gives an empty range, with first equal to second.
    return m_Container.equal_range(ToResourceKey(path));
}

void ResourceManager::PreloadDependencies(SInt32 instanceID)
{
    // visited stops cycles: an ID is expanded at most once, so a -> b -> c -> a ends when a is
    // popped again.
    std::set<SInt32> visited;
    // A stack seeded with the starting ID; an ID with no dependency entry just ends its branch.
    std::vector<SInt32> pending(1, instanceID);
    // Depth first, dependencies in their listed order.
    while (!pending.empty())
    {
        const SInt32 id = pending.back();
        pending.pop_back();
        // insert's second member is false when the ID was already in the set, so the ID is
        // skipped.
        if (!visited.insert(id).second)
            continue;
        // Binary search; it requires m_DependentAssets sorted by instance ID, as Transfer and
        // SortDependentAssets leave it.
        Dependencies::iterator found =
            std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), id, DependencyLess);
        // IDs with no entry, including unknown or unloadable ones, are leaves and are not
        // expanded.
        if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != id)
            continue;
        const std::vector<PPtr<Object>>& dependencies = found->m_Dependencies;
        // Every direct dependency missing from memory is loaded before any of them is expanded, so
        // one object's dependencies are loaded in their listed order.
        for (const PPtr<Object>& dependency : dependencies)
            if (InstanceIDToObjectNoLock(dependency.GetInstanceID()) == nullptr)
                LoadPersistentObject(dependency.GetInstanceID());
        // Pushed in reverse so the first listed dependency is popped next. For b -> {c, x}, x is
        // pushed first and c is popped next.
        for (auto it = dependencies.rbegin(); it != dependencies.rend(); ++it)
            pending.push_back(it->GetInstanceID());
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)
IMPLEMENT_OBJECT_CLASS(ResourceManager)

ResourceManager* GetResourceManagerPtr()
{
    // dynamic_cast yields null when the slot is empty or holds a manager of another type.
    return dynamic_cast<ResourceManager*>(ManagerContext::Instance().GetManager(ManagerContext::kResourceManager));
}

// ---- built-in resources ----------------------------------------------------------------------

BuiltinResourceManager& BuiltinResourceManagerInstance()
{
    // A function-local static, built on first call; its table stays empty and GetResource returns
    // null until Initialize runs.
    static BuiltinResourceManager s_Instance;
    return s_Instance;
}

void InitializeBuiltinResources()
{
    // Fills the table with the instance IDs the current persistent manager gives for the default
    // resources path.
    BuiltinResourceManagerInstance().Initialize();
}

void BuiltinResourceManager::Add(const char* className, SInt32 localFileID, const char* name)
{
    // Stays 0 when no persistent manager is installed, so the entry then resolves to no object.
    SInt32 instanceID = 0;
    if (PersistentManager* manager = PersistentManagerInstance())
        instanceID = manager->InstanceIDForPathAndPathID(m_Path, localFileID);
    // The name is kept as a raw pointer, so it must outlive the table; every caller passes static
    // literals.
    m_Resources.push_back(Resource{name, ClassNameToID(className), localFileID, instanceID});
}

void BuiltinResourceManager::Initialize()
{
    // Every entry is keyed to this path, so each path ID maps to the same instance ID the
    // persistent manager uses for that file.
    m_Path = "Library/vezud default resources";
    m_Initialized = true;
    // Clearing first lets a second Initialize rebuild the table without duplicates.
    m_Resources.clear();
    // Pairs of path ID in the default resources file and resource name; order here does not matter
    // because the table is sorted at the end.
    static const std::pair<SInt32, const char*> kShaders[] = {
        {6, "Normal-VertexLit.shader"},
        {1, "Normal-DiffuseFast.shader"},
        {7, "Normal-Diffuse.shader"},
        {2, "Normal-Bumped.shader"},
        {3, "Normal-Glossy.shader"},
        {4, "Normal-BumpSpec.shader"},
        {5, "Normal-DiffuseDetail.shader"},
        {14, "Illumin-VertexLit.shader"},
        {10, "Illumin-Diffuse.shader"},
        {11, "Illumin-Bumped.shader"},
        {12, "Illumin-Glossy.shader"},
        {13, "Illumin-BumpSpec.shader"},
        {24, "Reflect-VertexLit.shader"},
        {25, "Reflect-BumpNolight.shader"},
        {20, "Reflect-Diffuse.shader"},
        {21, "Reflect-Bumped.shader"},
        {26, "Reflect-BumpVertexLit.shader"},
        {22, "Reflect-Glossy.shader"},
        {23, "Reflect-BumpSpec.shader"},
        {34, "Alpha-VertexLit.shader"},
        {30, "Alpha-Diffuse.shader"},
        {31, "Alpha-Bumped.shader"},
        {32, "Alpha-Glossy.shader"},
        {33, "Alpha-BumpSpec.shader"},
        {50, "AlphaTest-VertexLit.shader"},
        {51, "AlphaTest-Diffuse.shader"},
        {52, "AlphaTest-Bumped.shader"},
        {53, "AlphaTest-Glossy.shader"},
        {54, "AlphaTest-BumpSpec.shader"},
        {8, "Normal-Parallax.shader"},
        {9, "Normal-ParallaxSpec.shader"},
        {15, "Illumin-Parallax.shader"},
        {16, "Illumin-ParallaxSpec.shader"},
        {27, "Reflect-Parallax.shader"},
        {28, "Reflect-ParallaxSpec.shader"},
        {35, "Alpha-Parallax.shader"},
        {36, "Alpha-ParallaxSpec.shader"},
        {60, "Shadow-ScreenBlur.shader"},
        {61, "Camera-DepthTexture.shader"},
        {62, "Camera-DepthNormalTexture.shader"},
        {63, "Internal-PrePassLighting.shader"},
        {64, "Internal-PrePassCollectShadows.shader"},
        {65, "Internal-CombineDepthNormals.shader"},
        {66, "Internal-BlitCopy.shader"},
        {67, "Shadow-ScreenBlurRotated.shader"},
        {100, "Decal.shader"},
        {101, "Flare.shader"},
        {102, "Internal-Flare.shader"},
        {103, "skybox cubed.shader"},
        {104, "skybox.shader"},
        {105, "Internal-Halo.shader"},
        {200, "Particle Add.shader"},
        {201, "Particle AddMultiply.shader"},
        {202, "Particle AddSmooth.shader"},
        {203, "Particle Alpha Blend.shader"},
        {205, "Particle Multiply.shader"},
        {206, "Particle MultiplyDouble.shader"},
        {207, "Particle Premultiply Blend.shader"},
        {208, "Particle VertexLit Blended.shader"},
        {9000, "Internal-GUITextureClip.shader"},
        {9001, "Internal-GUITextureClipText.shader"},
        {9002, "Internal-GUITexture.shader"},
        {9003, "Internal-GUITextureBlit.shader"},
        {10101, "Font.shader"},
    };
    for (const auto& entry : kShaders)
        Add("Shader", entry.first, entry.second);

    static const std::pair<SInt32, const char*> kTextures[] = {
        {10001, "Soft.psd"},           {10103, "Arial.ttf"},          {10300, "Default-Particle.psd"},
        {10401, "EscToExit_back.png"}, {10402, "EscToExit_text.png"}, {10411, "WarningSign.psd"},
    };
    for (const auto& entry : kTextures)
        Add("Texture2D", entry.first, entry.second);
    static const char* const kSkinImages[] = {
        "GameSkin/box.png",
        "GameSkin/button active.png",
        "GameSkin/button hover.png",
        "GameSkin/button on hover.png",
        "GameSkin/button on.png",
        "GameSkin/button.png",
        "GameSkin/horizontal scrollbar thumb.png",
        "GameSkin/horizontal scrollbar.png",
        "GameSkin/horizontalslider.png",
        "GameSkin/slider thumb active.png",
        "GameSkin/slider thumb.png",
        "GameSkin/slidert humb hover.png",
        "GameSkin/toggle active.png",
        "GameSkin/toggle hover.png",
        "GameSkin/toggle on hover.png",
        "GameSkin/toggle on.png",
        "GameSkin/toggle on active.png",
        "GameSkin/toggle.png",
        "GameSkin/vertical scrollbar thumb.png",
        "GameSkin/vertical scrollbar.png",
        "GameSkin/verticalslider.png",
        "GameSkin/window on.png",
        "GameSkin/window.png",
        "GameSkin/textfield.png",
        "GameSkin/textfield on.png",
        "GameSkin/textfield hover.png",
    };
    // The 26 skin images take consecutive path IDs in array order: box.png is 11001 and textfield
    // hover.png is 11026.
    for (int i = 0; i < 26; ++i)
        Add("Texture2D", 11001 + i, kSkinImages[i]);

    // Arial.ttf is also listed as a Texture2D and a Font, so one name can have several entries and
    // only the class ID tells them apart.
    Add("Material", 10100, "Arial.ttf");
    Add("Material", 10301, "Default-Particle.mat");
    Add("Material", 10302, "Default-Diffuse.mat");
    Add("Font", 10102, "Arial.ttf");
    static const std::pair<SInt32, const char*> kMeshes[] = {
        {10202, "Cube.fbx"},        {10206, "New-Cylinder.fbx"}, {10207, "New-Sphere.fbx"},
        {10208, "New-Capsule.fbx"}, {10209, "New-Plane.fbx"},    {10200, "Sphere.fbx"},
        {10203, "Cylinder.fbx"},    {10204, "Plane.fbx"},        {10205, "Capsule.fbx"},
    };
    for (const auto& entry : kMeshes)
        Add("Mesh", entry.first, entry.second);
    Add("MonoBehaviour", 11000, "GameSkin/GameSkin.guiskin");
    Add("MonoScript", 11999, "UserAuthorizationDialog");
    Add("MonoScript", 12000, "Terrain");
    Add("MonoScript", 12001, "GUISkin");

    // Sorted by name with strcmp, then by class ID, which is the order GetResource's binary search
    // expects.
    std::stable_sort(m_Resources.begin(), m_Resources.end(),
                     [](const Resource& a, const Resource& b)
                     {
                         const int order = std::strcmp(a.name, b.name);
                         return order != 0 ? order < 0 : a.classID < b.classID;
                     });
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    if (!m_Initialized)
        return nullptr;
    // lower_bound with the same name-then-class ordering as Initialize's sort finds the first
    // entry not before the key.
    std::vector<Resource>::iterator found =
        std::lower_bound(m_Resources.begin(), m_Resources.end(), std::make_pair(name.c_str(), classID),
                         [](const Resource& entry, const std::pair<const char*, int>& key)
                         {
                             const int order = std::strcmp(entry.name, key.first);
                             return order != 0 ? order < 0 : entry.classID < key.second;
                         });
    // The found entry must match both class ID and name exactly; names compare case-sensitively,
    // unlike resource paths.
    if (found == m_Resources.end() || found->classID != classID || name != found->name)
        return nullptr;
    // Resolving the stored instance ID may load the object through the persistent manager; an ID
    // of 0 gives null.
    Object* object = PPtr<Object>(found->instanceID).Get();
    // An object that exists but is not of the requested class is treated like one that failed to
    // load.
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;
    // The failure is logged as an error before null is returned.
    LogStringWithLocation(std::string("The resource ") + name + " could not be loaded from the resource file!", 0,
                          "Runtime/Misc/ResourceManager", __LINE__, LogMode::kError, 0, 0);
    return nullptr;
}
