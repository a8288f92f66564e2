/*
 * Deletes every loaded object that no root reaches, by marking through per-object temporary marks
 * and sweeping the instance ID map. GarbageCollector keeps an explicit stack: ScanStack pops each
 * object and enumerates its references through ReferenceRemapTransfer, whose ID callback RemapID
 * pushes each target not yet reached. GarbageCollectSharedAssets clears all marks, collects the
 * roots and scans. It can then let a managed collection decide which script-held objects also
 * live, and finally deletes unscanned game objects, detached behaviours and assets under the
 * object map lock. The marks are cleared first because they stay on objects between calls and
 * other code also sets them.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <chrono>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ScriptingComponentHooks.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// kReached means the object has been queued or finished. kScanned means its references have been
// enumerated, or it needs no scan. Once the stack is empty every reached object is also scanned,
// and the sweep treats only kScanned objects as live.
constexpr int kReached = 1;          // flags-word bit 4
constexpr int kScanned = 2;          // bit 5
// Set only on script behaviours whose managed object did not survive the managed collection; the
// sweep recreates or deletes those behaviours.
constexpr int kScriptObjectLost = 4; // bit 6
constexpr int kScriptingManagerClassID = 116;
constexpr int kKeepHideFlag = 4;
constexpr int kAssetBundleClassID = 142;
constexpr TransferInstructionFlags kCollectFlags = 0x2002000;

bool HasMark(const Object& object, int mark)
{
    return (object.GetTemporaryMarks() & mark) != 0;
}
void AddMark(Object& object, int mark)
{
    object.SetTemporaryMarks(object.GetTemporaryMarks() | mark);
}

bool IsScriptBehaviour(const Object& object)
{
    return object.IsDerivedFrom(kMonoBehaviourClassID);
}

// Works only as a visitor: the transfer calls RemapID for each reference, and returning the ID
// unchanged leaves every reference as it was.
class GarbageCollector : public GenerateIDFunctor
{
public:
    // ID 0 and IDs with no live object are ignored. Testing kReached before Mark is what stops a
    // cycle, such as two assets pointing at each other, from being pushed again.
    SInt32 RemapID(SInt32 instanceID, TransferMetaFlags) override
    {
        if (instanceID != 0)
            if (Object* object = InstanceIDToObjectNoLock(instanceID))
                if (!HasMark(*object, kReached))
                    Mark(*object);
        return instanceID;
    }

    // Objects that skip the reference scan are finished at once and never pushed.
    void Mark(Object& object)
    {
        if (object.SkipsReferenceScan())
            AddMark(object, kReached | kScanned);
        else
        {
            AddMark(object, kReached);
            m_Stack.push_back(&object);
        }
    }

    // A non-persistent game object and its Transform are marked scanned without being scanned, so
    // neither's references are followed; every other component goes through Mark. Other roots,
    // persistent game objects included, are marked like any reference. A root listed twice is
    // harmless because both branches check kReached.
    void MarkRoot(Object& root)
    {
        auto* gameObject = dynamic_cast<Vezud::GameObject*>(&root);
        if (gameObject != nullptr && !gameObject->IsPersistent())
        {
            AddMark(*gameObject, kReached | kScanned);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                Vezud::Component* component = gameObject->GetComponentPtrAtIndex(i);
                if (component == nullptr || HasMark(*component, kReached))
                    continue;
                if (component->GetClassID() == Transform::GetClassIDStatic())
                    AddMark(*component, kReached | kScanned);
                else
                    Mark(*component);
            }
        }
        else if (!HasMark(root, kReached))
            Mark(root);
    }

    // Depth-first: the last object pushed is scanned next. kScanned is added only after
    // RemapReferences returns, and m_Scanning names the object while it is scanned. A later call
    // picks up whatever Mark pushed in between.
    void ScanStack()
    {
        ReferenceRemapTransfer transfer(*this, false, kCollectFlags);
        while (!m_Stack.empty())
        {
            m_Scanning = m_Stack.back();
            m_Stack.pop_back();
            m_Scanning->RemapReferences(transfer);
            AddMark(*m_Scanning, kScanned);
        }
        m_Scanning = nullptr;
    }

private:
    std::vector<Object*> m_Stack;
    Object* m_Scanning = nullptr;
};
} // namespace

void GarbageCollectSharedAssets(bool markScriptReferences)
{
    const auto start = std::chrono::steady_clock::now();
    // The sweep's unloaded count is this size minus the size afterwards.
    const size_t countBefore = GetInstanceIDMapSize();
    const ScriptingComponentHooks* hooks = GetScriptingComponentHooks();

    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(Object::GetClassIDStatic(), &objects, false);
    std::vector<SInt32> gameObjects;
    std::vector<SInt32> scripted;
    std::vector<Object*> roots;
    for (Object* object : objects)
    {
        // Stale bits from earlier users of the temporary marks would otherwise make objects look
        // reached.
        object->SetTemporaryMarks(0);
        // Objects with a managed wrapper are remembered by ID rather than pointer, and are looked
        // up again later.
        if (object->GetWrapperHandle() != 0)
            scripted.push_back(object->GetInstanceID());
        if (auto* gameObject = dynamic_cast<Vezud::GameObject*>(object))
        {
            gameObjects.push_back(gameObject->GetInstanceID());
            if (!gameObject->IsPersistent())
                roots.push_back(gameObject);
        }
    }
    // Roots are non-persistent game objects, objects whose hide flags include kKeepHideFlag, asset
    // bundles, every game manager in the context and the scripting manager. An object can be
    // listed more than once.
    for (Object* object : objects)
        if ((object->GetHideFlags() & kKeepHideFlag) != 0)
            roots.push_back(object);
    for (Object* object : objects)
        if (object->GetClassID() == kAssetBundleClassID)
            roots.push_back(object);
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        if (GameManager* manager = ManagerContext::Instance().GetManager(i))
            roots.push_back(manager);
    // The scripting manager belongs in the context's scripting slot but is not a game manager yet.
    for (Object* object : objects)
        if (object->GetClassID() == kScriptingManagerClassID)
            roots.push_back(object);

    GarbageCollector collector;
    for (Object* root : roots)
        collector.MarkRoot(*root);
    collector.ScanStack();

    // Script objects that only the engine holds may go in a managed collection; what survives is held by
    // script code.
    if (hooks != nullptr && !scripted.empty())
    {
        std::vector<Object*> weakened;
        for (SInt32 id : scripted)
        {
            Object* object = InstanceIDToObjectNoLock(id);
            // Scanned script behaviours are already live and keep strong wrappers. Every other
            // scripted object, reached or not, is offered to the managed collection.
            if (object == nullptr || (IsScriptBehaviour(*object) && HasMark(*object, kScanned)))
                continue;
            // While its wrapper is weak, a managed object is not kept alive by the engine, so the
            // collection can free those that only the engine held.
            object->MakeWrapperWeak();
            weakened.push_back(object);
        }
        hooks->collectGarbage();
        for (Object* object : weakened)
        {
            // MakeWrapperStrong reports whether the managed object still exists.
            const bool survived = object->MakeWrapperStrong();
            if (survived)
                hooks->rebindScriptObject(*object);
            // With markScriptReferences, an object that script code still holds becomes live, and
            // so do its references through the second ScanStack. A surviving object that was
            // already reached needs nothing. A lost managed object of a script behaviour sets
            // kScriptObjectLost.
            if (survived && markScriptReferences && !HasMark(*object, kReached))
                collector.Mark(*object);
            else if (!survived && IsScriptBehaviour(*object))
                AddMark(*object, kScriptObjectLost);
        }
        collector.ScanStack();
    }

    ObjectMapLock();
    // Game objects are deleted with their components. Each lookup is by ID and skips an object
    // that is already gone.
    for (SInt32 id : gameObjects)
    {
        auto* gameObject = dynamic_cast<Vezud::GameObject*>(InstanceIDToObjectNoLock(id));
        if (gameObject != nullptr && !HasMark(*gameObject, kScanned))
            DeleteGameObjectWithComponents(gameObject);
    }

    objects.clear();
    // The object set is enumerated again because the game object deletions removed components.
    Object::FindAllDerivedObjectPointers(Object::GetClassIDStatic(), &objects, false);
    std::vector<SInt32> assets;
    std::vector<SInt32> behaviours;
    std::vector<SInt32> repairs;
    for (Object* object : objects)
    {
        // An unscanned game object should have been deleted above, so one still present is only
        // logged.
        if (!IsScriptBehaviour(*object))
        {
            if (HasMark(*object, kScanned))
                continue;
            if (dynamic_cast<Vezud::GameObject*>(object) != nullptr)
                LogStringWithLocation("Marking game object for unloading BUG", 0, __FILE__, __LINE__, LogMode::kError,
                                      object->GetInstanceID(), 0);
            else
                assets.push_back(object->GetInstanceID());
            continue;
        }
        const bool hasGameObject = static_cast<Vezud::Component*>(object)->GetGameObjectPtr() != nullptr;
        // The cast treats every script behaviour as a component. A detached, unscanned behaviour
        // is queued for deletion. Otherwise a behaviour whose managed object was lost gets a new
        // one through the hooks if attached, and is listed for repair.
        if (!hasGameObject && !HasMark(*object, kScanned))
            behaviours.push_back(object->GetInstanceID());
        else if (HasMark(*object, kScriptObjectLost))
        {
            if (hasGameObject && hooks != nullptr)
                hooks->recreateScriptObject(*object);
            repairs.push_back(object->GetInstanceID());
        }
    }

    // A behaviour is deleted only when there are no hooks or disableBeforeUnload returns true.
    for (SInt32 id : behaviours)
        if (Object* object = InstanceIDToObjectNoLock(id))
            if (hooks == nullptr || hooks->disableBeforeUnload(*object))
                Object::DeleteWithLabel(object);
    PersistentManager* persistent = PersistentManagerInstance();
    // A repaired behaviour that is still attached and persistent is read again from disk; a
    // detached one is deleted.
    for (SInt32 id : repairs)
    {
        Object* object = InstanceIDToObject(id);
        if (object == nullptr)
            continue;
        if (static_cast<Vezud::Component*>(object)->GetGameObjectPtr() != nullptr)
        {
            if (persistent != nullptr && object->IsPersistent())
                persistent->ReloadFromDisk(object);
        }
        else
            Object::DeleteWithLabel(object);
    }
    // Each asset is checked again before deletion, since the behaviour and repair deletions ran in
    // between.
    for (SInt32 id : assets)
    {
        Object* object = InstanceIDToObjectNoLock(id);
        if (object != nullptr && !HasMark(*object, kScanned) && (object->GetHideFlags() & kKeepHideFlag) == 0)
            Object::DeleteWithLabel(object);
    }

    if (persistent != nullptr)
        persistent->CloseUnusedStreams();
    ObjectMapUnlock();

    // Example: 100 objects before and 95 after are reported as 5 unloaded with 95 loaded.
    const size_t countAfter = GetInstanceIDMapSize();
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ConsolePrintf(
        "\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d. Operation took %f ms.\n",
        static_cast<int>(countBefore - countAfter), static_cast<int>(countAfter), elapsed);
}
