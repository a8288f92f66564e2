/*
 * Starts and stops the engine and carries managers and objects through level loads.
 * InitializeEngineCore registers the classes and installs three hook tables through which render
 * textures, grab passes and rendering quality read the current camera, window rect and quality
 * level. InitializeEngineGraphics runs once until CleanupEngine or ShutdownEngine clears its flag.
 * Global managers are read from the main data file into ManagerContext slots, with defaults made
 * for absent ones, and each level integration rebuilds those slots, awakens the loaded objects and
 * reapplies the current quality level. Teardown and unloading gather instance IDs first and
 * resolve each again before destroying it.
 */
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <set>
#include <vector>

#include "External/shaderlab/Library/GlobalFogMode.h"
#include "External/shaderlab/Library/GrabPassHooks.h"
#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderLoops/RenderKeywords.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderingQuality.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/GUIStyleResources.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureHooks.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Writes nothing and returns false when there is no render manager or it has no current camera, so
// callers must keep their own values on false.
bool CurrentCameraPixelSize(float& width, float& height)
{
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    width = camera->GetPixelWidth();
    height = camera->GetPixelHeight();
    return true;
}

bool BackBufferViewport(int viewport[4])
{
    RenderManager* renderManager = GetRenderManagerPtr();
    if (renderManager == nullptr)
        return false;
    const Rectf& rect = renderManager->GetWindowRect();
    viewport[0] = static_cast<int>(rect.x);
    viewport[1] = static_cast<int>(rect.y);
    viewport[2] = static_cast<int>(rect.width);
    viewport[3] = static_cast<int>(rect.height);
    return true;
}

// The hook tables live at namespace scope, so the pointers InitializeEngineCore installs stay
// valid until the teardown functions reset them to null.
const RenderTextureHooks kRenderTextureHooks = {&CurrentCameraPixelSize, &BackBufferViewport};

// Copies the current camera's screen viewport, projection matrix and HDR flag. Returns false and
// leaves grab untouched when no camera is current.
bool CurrentGrabCamera(ShaderLab::GrabPassCamera& grab)
{
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    const Rectf rect = camera->GetScreenViewportRect();
    grab.x = rect.x;
    grab.y = rect.y;
    grab.width = rect.width;
    grab.height = rect.height;
    grab.projection = camera->GetProjectionMatrix();
    grab.hdr = camera->GetHDR();
    return true;
}

const ShaderLab::GrabPassHooks kGrabPassHooks = {&CurrentGrabCamera};

// Leaves quality as it was when there is no settings object or it has no levels. The level-count
// test matters because GetCurrent indexes the vector without a bound check. Only six fields are
// copied.
void ReadRenderingQuality(RenderingQuality& quality)
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings != nullptr && settings->GetLevelCount() > 0)
    {
        const QualitySetting& level = settings->GetCurrent();
        quality.antiAliasing = level.antiAliasing;
        quality.softVegetation = level.softVegetation;
        quality.softParticles = level.softParticles;
        quality.shadowDistance = level.shadowDistance;
        quality.shadowProjection = level.shadowProjection;
        quality.blendWeights = level.blendWeights;
    }
}

const RenderingQualityHooks kRenderingQualityHooks = {&ReadRenderingQuality};
} // namespace

// The thread temp allocator and the main thread ID come first. Classes are registered before the
// registry is initialized, and message numbering and manager class IDs follow the registry. Always
// returns true.
bool InitializeEngineCore()
{
    GetMemoryManager().CreateThreadTempAllocator(MemoryManager::kMainThreadTempAllocatorSize);
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    RegisterAllClasses();
    InitializeClassRegistry();
    MessageHandlerInstance().NumberMessages();
    ManagerContext::Instance().InitializeClassIDs();
    RegisterDefaultTagsAndLayerMasks();
    CreateRenderBufferManager();
    SetRenderTextureHooks(&kRenderTextureHooks);
    ShaderLab::SetGrabPassHooks(&kGrabPassHooks);
    SetRenderingQualityHooks(&kRenderingQualityHooks);
    ScreenManager::Create();
    return true;
}

namespace
{
// Set by InitializeEngineGraphics and cleared only by CleanupEngine and ShutdownEngine.
bool g_EngineGraphicsInitialized = false;
} // namespace

// A repeat call returns true at once until a teardown clears the flag, which is set before the
// steps run. Class initializers run after ShaderLab and the render keywords are set up, and the
// message handler table is built from the classes after them.
bool InitializeEngineGraphics()
{
    if (g_EngineGraphicsInitialized)
        return true;
    g_EngineGraphicsInitialized = true;
    ConsolePrintf("Initialize engine version: %s\n", kEngineVersion);
    CreateJobScheduler();       // processor count - 1 workers
    ShaderLab::InitShaderLab(); // the shared shader state: the global property sheet, default environments
    RegisterRenderKeywords();
    RunClassInitializers();
    BuildMessageHandlerTableFromClasses();
    InitializeBuiltinResources();
    GetDefaultShader();
    return true;
}

// Text meshes are dropped and each object destroyed while the render buffers, screen manager and
// shaders still exist. Class cleanups run after the temp allocator is gone, and the hooks are
// cleared after the shaders shut down. Clearing the flag lets InitializeEngineGraphics run again.
void CleanupEngine()
{
    TextMeshGenerator2::DiscardAll();
    // By ID: destroying one object may destroy others.
    std::vector<SInt32> objects;
    Object::FindAllDerivedObjects(Object::GetClassIDStatic(), &objects, true);
    for (SInt32 instanceID : objects)
        Object::DestroyLocked(InstanceIDToObjectNoLock(instanceID));
    DestroyRenderBufferManager();
    ScreenManager::Destroy();
    GetMemoryManager().DestroyThreadTempAllocator();
    RunClassCleanups();
    DestroyDefaultShader();
    ShutdownShaders();
    SetRenderTextureHooks(nullptr);
    ShaderLab::SetGrabPassHooks(nullptr);
    SetRenderingQualityHooks(nullptr);
    ShaderLab::ResetGrabTextures(); // the pool dropped every temporary
    ShaderLab::SetGlobalFogMode(0);
    CleanupGUIStyleResources();
    GUIStyle::ResetGlobals();
    CleanupMessageIdentifiers();
    DestroyJobScheduler();
    g_EngineGraphicsInitialized = false;
}

namespace
{
// Null until SetManagedHeapCollection is called, and IntegrateLoadedLevel skips the collection
// while it is null.
void (*g_ManagedHeapCollection)() = nullptr;

constexpr int kDontDestroyHideFlag = 4;
constexpr int kLightmapSettingsClassID = 157;

// False for null, for objects loaded from a file, and for any object whose hide flags include
// kDontDestroyHideFlag. For example, hide flags of 5 include that bit and 3 do not.
bool IsSceneGameObject(Object* object)
{
    return object != nullptr && !object->IsPersistent() && (object->GetHideFlags() & kDontDestroyHideFlag) == 0;
}

// Every live object of the class, by instance ID; the caller resolves each again, as destroying one may
// destroy others.
std::vector<SInt32> LiveObjectsOf(int classID)
{
    std::vector<SInt32> objects;
    Object::FindAllDerivedObjects(classID, &objects, true);
    return objects;
}
} // namespace

void SetManagedHeapCollection(void (*collect)())
{
    g_ManagedHeapCollection = collect;
}

// Runs in a fixed order: game objects, the render buffer pool, all other objects except managers,
// then the managers, then whatever is left, and last the thread temp allocator. Each pair of
// passes first spares objects with kDontDestroyHideFlag and then takes them too.
void DestroyAllObjects()
{
    // Game objects go first, with their components and children: the scene's, then any others not from files.
    for (int pass = 0; pass < 2; ++pass)
        for (SInt32 instanceID : LiveObjectsOf(Vezud::GameObject::GetClassIDStatic()))
        {
            Object* object = InstanceIDToObject(instanceID);
            // Persistent game objects survive both passes and are deleted by the later passes over
            // all objects.
            if (object != nullptr && !object->IsPersistent() && (pass == 1 || IsSceneGameObject(object)))
                DestroyObjectImmediate(object);
        }

    if (RenderBufferManager* renderBuffers = RenderBufferManagerInstance())
        renderBuffers->Cleanup();
    // Held until the final sweep, which is why the lookups below use the NoLock variant.
    ObjectMapLock();
    for (int pass = 0; pass < 2; ++pass)
        for (SInt32 instanceID : LiveObjectsOf(Object::GetClassIDStatic()))
        {
            Object* object = InstanceIDToObjectNoLock(instanceID);
            // Managers are left for the slot loop below, whatever their hide flags.
            if (object == nullptr || object->IsDerivedFrom(GameManager::GetClassIDStatic()))
                continue;
            if (pass == 1 || (object->GetHideFlags() & kDontDestroyHideFlag) == 0)
                Object::DeleteWithLabel(object);
        }

    // The managers from the last context index down; the player settings (index 0) go with the rest.
    ManagerContext& context = ManagerContext::Instance();
    for (int index = ManagerContext::kManagerCount - 1; index >= 1; --index)
    {
        GameManager* manager = context.GetManager(index);
        if (manager == nullptr)
            continue;
        // The manager is detached from the persistent manager and its slot cleared before
        // deletion, so the context never holds a deleted manager.
        if (PersistentManager* persistent = PersistentManagerInstance())
            persistent->DetachObject(manager->GetInstanceID(), 0);
        context.SetManager(index, nullptr);
        Object::DeleteWithLabel(manager);
    }
    // This last sweep takes the manager in slot 0 and anything the earlier passes skipped.
    for (SInt32 instanceID : LiveObjectsOf(Object::GetClassIDStatic()))
        Object::DeleteWithLabel(InstanceIDToObjectNoLock(instanceID));
    ObjectMapUnlock();
    GetMemoryManager().DestroyThreadTempAllocator();
}

// Render textures are released and text meshes dropped before any object is destroyed. Unlike
// CleanupEngine, it destroys objects through DestroyAllObjects, which also removes the temp
// allocator, and it destroys the render buffer manager after the shaders shut down.
void ShutdownEngine()
{
    Renderer::CleanupIdentityTransform();
    RenderTexture::ReleaseAll(); // the back buffer becomes the target while the device still exists
    TextMeshGenerator2::DiscardAll();
    DestroyAllObjects();
    ScreenManager::Destroy();
    RunClassCleanups();
    DestroyDefaultShader();
    ShutdownShaders();
    DestroyRenderBufferManager();
    DestroyJobScheduler();
    SetRenderTextureHooks(nullptr);
    ShaderLab::SetGrabPassHooks(nullptr);
    SetRenderingQualityHooks(nullptr);
    ShaderLab::ResetGrabTextures(); // the pool dropped every temporary
    ShaderLab::SetGlobalFogMode(0);
    CleanupMessageIdentifiers();
    g_EngineGraphicsInitialized = false;
}

namespace
{
// The manager in slot i is path ID i + 1 in the data file, so slot 0 is path ID 1. An object
// already in memory is returned, and otherwise it is loaded.
Object* ResolveManagerObject(PersistentManager& manager, const char* dataFile, int index)
{
    SInt32 instanceID = manager.InstanceIDForPathAndPathID(dataFile, index + 1);
    if (Object* object = InstanceIDToObject(instanceID))
        return object;
    return manager.LoadObject(instanceID);
}
} // namespace

// Returns null when the class cannot be produced, or when it is not a GameManager, in which case
// the object is destroyed first. A new manager is reset to defaults, run through OnAfterLoad as if
// loaded, and named after its class.
GameManager* CreateDefaultManager(int classID)
{
    Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    if (!object->IsDerivedFrom(GameManager::GetClassIDStatic()))
    {
        Object::DestroyLocked(object);
        return nullptr;
    }
    object->ResetToDefaults();
    object->OnAfterLoad(0);
    object->SetName(ClassIDToName(classID).c_str());
    return static_cast<GameManager*>(object);
}

// Loads only the player, input, build, render and quality managers, in that order, and checks each
// for consistency before placing it in its slot. The first failure returns a message and leaves
// the earlier slots set, and without a persistent manager the first required slot fails. An empty
// string means success.
std::string PreloadGlobalManagers(const char* dataFile)
{
    PersistentManager* manager = PersistentManagerInstance();
    ManagerContext& context = ManagerContext::Instance();
    const int preloaded[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                             ManagerContext::kBuildSettings, ManagerContext::kRenderManager,
                             ManagerContext::kQualitySettings};
    for (int index : preloaded)
    {
        int classID = context.GetManagerClassID(index);
        // A manager whose class is not in this build yet cannot be required.
        if (classID < 0)
            continue;
        Object* object = manager != nullptr ? ResolveManagerObject(*manager, dataFile, index) : nullptr;
        if (object == nullptr || !object->IsDerivedFrom(classID))
            return Format("Could not preload global game manager #%i", index);
        object->CheckConsistency();
        context.SetManager(index, static_cast<GameManager*>(object));
    }
    return std::string();
}

// Clears every slot, then fills a slot only when exactly one live manager of its class exists.
// Zero or several instances leave the slot null, but only global slots add to the text: two
// instances for a global slot add " Too many instances of " plus the class name, while level slots
// fail silently.
std::string ValidateManagerContext()
{
    ManagerContext& context = ManagerContext::Instance();
    std::string text;
    for (int index = 0; index < ManagerContext::kManagerCount; ++index)
    {
        context.SetManager(index, nullptr);
        int classID = context.GetManagerClassID(index);
        if (classID < 0)
            continue;
        std::vector<SInt32> found;
        Object::FindAllDerivedObjects(classID, &found, true);
        std::vector<GameManager*> managers;
        for (SInt32 instanceID : found)
        {
            Object* object = InstanceIDToObject(instanceID);
            if (object != nullptr && object->IsDerivedFrom(GameManager::GetClassIDStatic()))
                managers.push_back(static_cast<GameManager*>(object));
        }
        if (managers.size() == 1)
            context.SetManager(index, managers[0]);
        else if (index < ManagerContext::kGlobalManagerCount)
            text += (managers.empty() ? " Missing " : " Too many instances of ") + ClassIDToName(classID);
    }
    return text;
}

// Fails early without a persistent manager or when the main data file cannot be opened. Each
// global slot takes the file's object when the file holds a GlobalGameManager at that slot, else
// keeps the manager already there, else gets a default one. The context is then validated and, on
// success, the instance ID floor is raised.
std::string PlayerLoadGlobalManagers(const char* dataFile)
{
    PersistentManager* manager = PersistentManagerInstance();
    if (manager == nullptr)
        return "PlayerLoadGlobalManagers: no persistent manager\n";
    // An unreadable main data would otherwise start on defaults only.
    if (manager->OpenStreamOnDemand(manager->FileIndexForPath(dataFile, true)) == nullptr)
        return Format("PlayerLoadGlobalManagers: could not open '%s'\n", dataFile);
    ManagerContext& context = ManagerContext::Instance();
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index)
    {
        int classID = context.GetManagerClassID(index);
        if (classID < 0)
            continue;
        int fileClassID = manager->ClassIDInFile(dataFile, index + 1);
        GameManager* result = nullptr;
        if (fileClassID >= 0 && Object::IsDerivedFromClassID(fileClassID, GlobalGameManager::GetClassIDStatic()))
        {
            Object* object = ResolveManagerObject(*manager, dataFile, index);
            if (object == nullptr || !object->IsDerivedFrom(classID))
                return Format("Could not load global game manager #%i\n", index);
            // A manager already in its slot, such as one PreloadGlobalManagers placed, was checked
            // then and is not checked again.
            if (context.GetManager(index) != object)
                object->CheckConsistency();
            result = static_cast<GameManager*>(object);
        }
        else if ((result = context.GetManager(index)) == nullptr)
            result = CreateDefaultManager(classID);
        context.SetManager(index, result);
    }
    std::string missing = ValidateManagerContext();
    if (!missing.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", missing.c_str());
    manager->RaiseInstanceIDFloor();
    return std::string();
}

// Each slot gets the first live manager whose class ID matches exactly, not by derivation, and a
// second match is logged while the first stays. A slot with no match gets a default manager, which
// is null if creation fails, and a slot with a negative class ID is cleared.
void RebuildManagerContext(const std::vector<SInt32>& managerIDs)
{
    // A manager the level load read is still waiting for integration: dereferencing takes it into memory, so the
    // search below finds it instead of making a default one beside it.
    for (SInt32 instanceID : managerIDs)
    {
        Object* object = DereferencePPtr(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(GameManager::GetClassIDStatic()))
            ErrorString("manager == NULL");
    }
    ManagerContext& context = ManagerContext::Instance();
    std::vector<SInt32> live;
    Object::FindAllDerivedObjects(GameManager::GetClassIDStatic(), &live, true);
    for (int index = 0; index < ManagerContext::kManagerCount; ++index)
    {
        int classID = context.GetManagerClassID(index);
        if (classID < 0)
        {
            context.SetManager(index, nullptr);
            continue;
        }
        GameManager* chosen = nullptr;
        int count = 0;
        for (SInt32 instanceID : live)
        {
            Object* object = InstanceIDToObject(instanceID);
            if (object != nullptr && object->GetClassID() == classID)
            {
                if (chosen == nullptr)
                    chosen = static_cast<GameManager*>(object);
                ++count;
            }
        }
        if (count > 1)
            ErrorString("Multiple managers are loaded of type: " + ClassIDToName(classID));
        if (chosen == nullptr)
            chosen = CreateDefaultManager(classID);
        context.SetManager(index, chosen);
    }
}

namespace
{
// Physics reruns its after-load step, due delayed calls run, and the current quality level is
// reapplied before renderers and particles are updated. Each manager step is skipped when its slot
// is empty.
void FinishLevelIntegration()
{
    if (GameManager* physics = ManagerAtIndex(ManagerContext::kPhysicsManager))
        physics->OnAfterLoad(0);
    if (GameManager* calls = ManagerAtIndex(ManagerContext::kDelayedCallManager))
        static_cast<DelayedCallManager*>(calls)->RunDueCalls(16);
    if (GameManager* quality = ManagerAtIndex(ManagerContext::kQualitySettings))
        static_cast<QualitySettings*>(quality)->ApplySettings();
    // The level's renderers join its culling scene before the first camera; its particles take one step.
    Renderer::UpdateChangedRenderers();
    ParticleSystem::UpdateAllSystems();
    ParticleEmitter::UpdateAllLegacy();
}
} // namespace

// Old level managers are destroyed before the context is rebuilt, so the search there cannot pick
// one of them. Loaded objects are then integrated, and the data file's stream is closed unless it
// is a memory stream.
void IntegrateMainDataLevel(const char* dataFile, const std::vector<SInt32>& managerIDs)
{
    // The level managers of the previous level go; the ones the main data just brought stay.
    std::vector<SInt32> levelManagers;
    Object::FindAllDerivedObjects(LevelGameManager::GetClassIDStatic(), &levelManagers, true);
    for (SInt32 instanceID : levelManagers)
        if (std::find(managerIDs.begin(), managerIDs.end(), instanceID) == managerIDs.end())
            if (Object* object = InstanceIDToObject(instanceID))
                Object::DestroyLocked(object);
    RebuildManagerContext(managerIDs);
    if (PersistentManager* manager = PersistentManagerInstance())
    {
        manager->IntegrateAllLoadedObjects();
        if (!manager->IsMemoryStreamName(dataFile))
            manager->CloseStream(dataFile);
    }
    FinishLevelIntegration();
}

// With an empty kept set, every scene game object and every level manager goes.
void DestroySceneObjects()
{
    DestroySceneObjects(std::set<SInt32>());
}

namespace
{
// Follows every reference to an object in memory; nothing is loaded.
class KeptObjectWalk : public ReferenceWalk
{
public:
    explicit KeptObjectWalk(std::set<SInt32>& collected)
        : ReferenceWalk(collected)
    {
    }

protected:
    // Every field is followed, whatever its transfer flags.
    bool Follows(TransferMetaFlags) const override { return true; }
    Object* Resolve(SInt32 instanceID) override { return InstanceIDToObject(instanceID); }
};
} // namespace

// Walks from each root in turn, starting with no transfer flags, into the kept set passed to the
// walk's constructor.
void CollectKeptObjects(const std::set<SInt32>& keptRoots, std::set<SInt32>& kept)
{
    KeptObjectWalk walk(kept);
    for (SInt32 instanceID : keptRoots)
        walk.Walk(instanceID, kNoTransferFlags);
}

// Persistent game objects and those with kDontDestroyHideFlag survive whether kept or not. Level
// managers go unless kept, and the physics manager is told after the destruction.
void DestroySceneObjects(const std::set<SInt32>& kept)
{
    // No visible list may name a renderer about to go; no cached text keeps a mesh across the change.
    FlushAllCullers();
    TextMeshGenerator2::DiscardAll();
    for (SInt32 instanceID : LiveObjectsOf(Vezud::GameObject::GetClassIDStatic()))
    {
        // Children may already have gone with their parents.
        Object* object = InstanceIDToObject(instanceID);
        if (IsSceneGameObject(object) && kept.count(instanceID) == 0)
            DestroyObjectImmediate(object);
    }
    for (SInt32 instanceID : LiveObjectsOf(LevelGameManager::GetClassIDStatic()))
        if (Object* object = InstanceIDToObject(instanceID))
            if (kept.count(instanceID) == 0)
                Object::DestroyLocked(object);
    if (GameManager* physics = ManagerAtIndex(ManagerContext::kPhysicsManager))
        physics->AfterLevelDestroyed();
}

// Does nothing without a persistent manager. Loaded objects are taken into buckets before the
// level file's stream is closed and awakened only after, unless the name is a memory stream, which
// stays open.
void AwakeLoadedLevelObjects(const std::string& levelFile)
{
    PersistentManager* manager = PersistentManagerInstance();
    if (manager == nullptr)
        return;
    AwakeBuckets buckets;
    manager->TakeAllLoadedObjects(buckets);
    if (!manager->IsMemoryStreamName(levelFile))
        manager->CloseStream(levelFile);
    manager->AwakeTakenObjects(buckets);
}

// The context is rebuilt before the loaded objects are awakened. Afterwards unused shared assets
// are collected, render textures released and, when set, the managed heap collected, before the
// common finishing steps.
void IntegrateLoadedLevel(const std::string& levelFile, const std::vector<SInt32>& managerIDs)
{
    RebuildManagerContext(managerIDs);
    TextMeshGenerator2::DiscardAll();
    AwakeLoadedLevelObjects(levelFile);
    GarbageCollectSharedAssets(true);
    RenderTexture::ReleaseAll();
    if (g_ManagedHeapCollection != nullptr)
        g_ManagedHeapCollection();
    FinishLevelIntegration();
}

void IntegrateAdditiveLevel(const std::string& levelFile, const std::vector<SInt32>* loadedObjectIDs)
{
    AwakeLoadedLevelObjects(levelFile);
    Renderer::UpdateChangedRenderers();
    // Without loaded object IDs, only the awakening and the renderer update happen.
    if (loadedObjectIDs == nullptr)
        return;
    // The added level's lightmap settings: its lightmaps join the current ones, its renderers' indices moved past
    // the current lightmaps, then the object goes; any further lightmap settings are left alone.
    for (SInt32 instanceID : *loadedObjectIDs)
    {
        Object* object = InstanceIDToObject(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(kLightmapSettingsClassID))
            continue;
        LightmapSettings* loaded = dynamic_cast<LightmapSettings*>(object);
        LightmapSettings* current = GetLightmapSettingsPtr();
        if (loaded != nullptr && current != nullptr && current != loaded && !loaded->GetLightmaps().empty())
        {
            // With three current lightmaps, a renderer at index 2 moves to 5. With no current
            // lightmaps, the indices stay as they are.
            const int shift = int(current->GetLightmaps().size());
            if (shift > 0)
                for (SInt32 rendererID : *loadedObjectIDs)
                {
                    Renderer* renderer = dynamic_cast<Renderer*>(InstanceIDToObject(rendererID));
                    if (renderer == nullptr || !renderer->IsLightmapped())
                        continue;
                    // An index past the limit names a lightmap the append cuts: not lightmapped.
                    const int index = renderer->GetLightmapIndex() + shift;
                    renderer->SetLightmapIndex(index < LightmapSettings::kMaxLightmaps ? index : 255);
                }
            current->AppendLightmaps(loaded->GetLightmaps());
        }
        // The first object deriving from the lightmap settings class is destroyed whether or not
        // its lightmaps were merged, and the loop stops there.
        DestroyObjectImmediate(object);
        break;
    }
}

namespace
{
// Destroys every object of the file that is in memory, except one (the bundle being unloaded).
void DestroyFileObjects(PersistentManager& manager, const std::string& path, SInt32 except)
{
    // Collects the file's live IDs twice: once to destroy them, and again to log an error if any
    // besides the exception remain.
    std::set<SInt32> loaded;
    manager.CollectLoadedInstanceIDsOfFile(path, loaded);
    loaded.erase(except);
    for (SInt32 instanceID : loaded)
        if (Object* object = InstanceIDToObject(instanceID))
            Object::DestroyLocked(object);
    loaded.clear();
    manager.CollectLoadedInstanceIDsOfFile(path, loaded);
    loaded.erase(except);
    if (!loaded.empty())
        ErrorString("UnloadAssetBundle failed");
}
} // namespace

// Does nothing without a persistent manager. The objects go before the file's mappings are
// forgotten.
void UnloadFileObjects(const std::string& path)
{
    PersistentManager* manager = PersistentManagerInstance();
    if (manager == nullptr)
        return;
    DestroyFileObjects(*manager, path, 0);
    manager->ForgetFileMappings(path);
}

namespace
{
// Holds the loading thread for the lifetime of the lock.
class PreloadingLock
{
public:
    PreloadingLock() { PreloadManagerInstance().LockPreloading(); }
    ~PreloadingLock() { PreloadManagerInstance().UnlockPreloading(); }
    // Copying is deleted, so each lock unlocks exactly once.
    PreloadingLock(const PreloadingLock&) = delete;
    PreloadingLock& operator=(const PreloadingLock&) = delete;
};

// The files a bundle was made from: its downloaded stream's files, else the file it was read from.
std::vector<std::string> AssetBundleFiles(AssetBundle& bundle, PersistentManager& manager)
{
    if (bundle.HasSource())
        return bundle.GetSourceFiles();
    std::vector<std::string> files;
    SInt32 fileIndex = -1;
    SInt32 pathID = 0;
    if (manager.InstanceIDToFileIndexAndPathID(bundle.GetInstanceID(), &fileIndex, &pathID))
        files.push_back(manager.PathForFileIndex(fileIndex));
    return files;
}
} // namespace

// Holds the preloading lock throughout. Fails with an error when no files are found, which also
// covers a missing persistent manager, so manager is non-null below. With unloadAllLoadedObjects
// the files' objects are destroyed, and otherwise they are detached and stay in memory. The bundle
// goes next, then the streams and mappings, and the source stream is released last.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    PreloadingLock lock;
    PersistentManager* manager = PersistentManagerInstance();
    const std::vector<std::string> files =
        manager != nullptr ? AssetBundleFiles(bundle, *manager) : std::vector<std::string>();
    if (files.empty())
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // Released once its files are closed: they read the stream's blocks.
    VezudWebStream* stream = bundle.TakeSourceStream();
    const SInt32 bundleID = bundle.GetInstanceID();
    for (const std::string& path : files)
    {
        if (unloadAllLoadedObjects)
        {
            DestroyFileObjects(*manager, path, bundleID);
            continue;
        }
        std::set<SInt32> loaded;
        manager->CollectLoadedInstanceIDsOfFile(path, loaded);
        loaded.erase(bundleID);
        for (SInt32 instanceID : loaded)
            manager->DetachObject(instanceID, 0);
    }
    // The bundle is destroyed only if its ID still resolves to this very object.
    if (InstanceIDToObject(bundleID) == &bundle)
        Object::DestroyAndUnpersist(&bundle);
    for (const std::string& path : files)
    {
        manager->CloseStream(path);
        manager->ForgetFileMappings(path);
    }
    if (stream != nullptr)
        stream->Release();
}
