/*
 * Keeps the class registry, the table from instance IDs to live objects, and each object's
 * lifetime and managed-wrapper handle. Classes register lifecycle routines by ID.
 * InitializeClassRegistry then runs the register routines, fixes the class count and builds a
 * count × count derivation bitset that IsDerivedFromClassID reads. RunClassInitializers and
 * RunClassCleanups follow in class-ID order, and the cleanup also frees the instance map. The
 * instance map is created on first use. Functions with a Locked or lock-taking form guard it with
 * one mutex; the NoLock and plain forms leave locking to the caller.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PersistentLoaderHooks.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/DynamicBitset.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Compares text rather than pointers, so a name looks up its class whatever buffer it lives in.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct LifecycleCallbacks
{
    ClassLifecycleRoutine registerRoutine;
    ClassLifecycleRoutine classInitializer;
    ClassLifecycleRoutine classCleanup;
};

// Ordered by class ID, so rbegin gives the highest registered ID.
typedef std::map<int, ClassRecord*, std::less<int>, STLAllocator<std::pair<const int, ClassRecord*>, kMemPermanent>>
    ClassMap;
// Keys point into the className strings owned by the records in ClassMap, so they stay valid as
// long as those records do.
typedef std::map<const char*, int, CStringLess, STLAllocator<std::pair<const char* const, int>, kMemPermanent>> NameMap;
typedef std::vector<LifecycleCallbacks, STLAllocator<LifecycleCallbacks, kMemPermanent>> LifecycleTable;

struct Registry
{
    ClassMap classes;
    NameMap names;
    LifecycleTable* lifecycle = nullptr;
    DynamicBitset registered;
    DynamicBitset derivation;
    int classIDCount = 0;

    // Frees every class record and the lifecycle table at static destruction.
    ~Registry()
    {
        for (auto& entry : classes)
            VezudDelete(entry.second, kMemPermanent);
        VezudDelete(lifecycle, kMemPermanent);
    }
};

Registry& GetRegistry()
{
    // Built on first call, so registration done during static initialization of other files still
    // finds it constructed.
    static Registry registry;
    return registry;
}

Mutex& GetObjectMapMutex()
{
    static Mutex mutex;
    return mutex;
}

// Run-time instance IDs count down from here by 2: the first object gets -12.
SInt32 s_LowestRuntimeInstanceID = -10;
// ReserveLoadedInstanceIDs moves the counter here, after which the next run-time ID is -10002.
constexpr SInt32 kReservedRuntimeInstanceIDs = -10000;
bool s_DisallowImmediateDestroy = false;

using BaseObjectInternal::s_InstanceIDMap;

InstanceIDMap& GetInstanceIDMap()
{
    if (s_InstanceIDMap == nullptr)
    {
        // 65535 expected entries at the library's half load factor give 131072 buckets.
        void* memory = AllocateWithLabel(sizeof(InstanceIDMap), alignof(InstanceIDMap), kMemSTL, 0, __FILE__, __LINE__);
        s_InstanceIDMap = new (memory) InstanceIDMap(0x10000 - 1);
        // The map keeps -1 and -2 as sentinel keys, which is why RegisterInstance refuses those
        // IDs.
        s_InstanceIDMap->set_empty_key(-1);
        s_InstanceIDMap->set_deleted_key(-2);
    }
    return *s_InstanceIDMap;
}

// Lets the sort in CollectDerivedObjects compare both IDs and object pointers by instance ID.
SInt32 InstanceIDOf(SInt32 instanceID)
{
    return instanceID;
}

SInt32 InstanceIDOf(const Object* object)
{
    return object->GetInstanceID();
}

void FreeInstanceIDMap()
{
    // A later GetInstanceIDMap call builds a fresh, empty map.
    VezudDelete(s_InstanceIDMap, kMemSTL);
    s_InstanceIDMap = nullptr;
}
} // namespace

InstanceIDMap* BaseObjectInternal::s_InstanceIDMap = nullptr;

// ---- Object ----------------------------------------------------------------------------------

Object::Object(MemoryLabel label, ObjectCreationMode)
    : m_InstanceID(0)
    , m_IsPersistent(false)
    , m_MemoryLabel(label)
    , m_HideFlags(0)
    , m_TemporaryMarks(0)
    , m_WrapperHandle(0)
    , m_ManagedWrapper(nullptr)
{
}

Object::~Object()
{
    if (m_InstanceID != 0 && s_InstanceIDMap != nullptr)
    {
        InstanceIDMap::iterator found = s_InstanceIDMap->find(m_InstanceID);
        // Only erased when the entry is this object, so an entry that another object now holds
        // under the same ID survives.
        if (found != s_InstanceIDMap->end() && found->second == this)
            s_InstanceIDMap->erase(found);
    }
    // Releases the wrapper handle and clears the wrapper's cached pointer to this object.
    SetManagedWrapper(nullptr);
    m_InstanceID = 0;
}

void Object::RegisterClass()
{
    RegisterObjectClassRoot();
}

bool Object::IsDerivedFromClassID(int derivedClassID, int baseClassID)
{
    Registry& registry = GetRegistry();
    int count = registry.classIDCount;
    // Before InitializeClassRegistry has sized the bitset, every query is false.
    if (derivedClassID < 0 || baseClassID < 0 || derivedClassID >= count || baseClassID >= count ||
        registry.derivation.Size() < size_t(count) * size_t(count))
        return false;
    // Row is the derived class, column the base. With count 221, asking whether 82 derives from 0
    // tests bit 0 + 82 × 221 = 18122.
    return registry.derivation.Test(size_t(baseClassID) + size_t(derivedClassID) * size_t(count));
}

bool Object::IsDerivedFrom(int classID) const
{
    return IsDerivedFromClassID(GetClassID(), classID);
}

const std::string& Object::GetClassName() const
{
    return ClassIDToName(GetClassID());
}

void Object::DeleteWithLabel(Object* object)
{
    if (object == nullptr)
        return;
    // Read before the destructor runs, since the object is no longer usable after it.
    MemoryLabel label = object->m_MemoryLabel;
    object->~Object();
    DeallocateWithLabel(object, label);
}

void Object::DestroyLocked(Object* object)
{
    if (object == nullptr)
        return;
    // The destructor erases from the instance map without locking, so the map mutex is held across
    // it here.
    ObjectMapLock();
    DeleteWithLabel(object);
    ObjectMapUnlock();
}

void Object::DestroyAndUnpersist(Object* object)
{
    if (object == nullptr)
        return;
    // A persistent object is first detached from its loader; without a loader, only its persistent
    // bit is cleared.
    if (object->IsPersistent())
    {
        if (const PersistentLoaderHooks* loader = GetPersistentLoaderHooks())
            loader->detachObject(object->GetInstanceID(), 1);
        else
            object->SetPersistentBit(false);
    }
    DestroyLocked(object);
}

void Object::UnloadFromMemory(SInt32 instanceID)
{
    if (const PersistentLoaderHooks* loader = GetPersistentLoaderHooks())
        loader->detachObject(instanceID, 0);
    // The lookup takes no lock and may give null, which DestroyLocked ignores.
    DestroyLocked(InstanceIDToObjectNoLock(instanceID));
}

void Object::SetDisallowImmediateDestroy(bool disallow)
{
    s_DisallowImmediateDestroy = disallow;
}

bool Object::IsImmediateDestroyDisallowed()
{
    return s_DisallowImmediateDestroy;
}

bool Object::IsAvailable(SInt32 instanceID)
{
    if (InstanceIDToObject(instanceID) != nullptr)
        return true;
    const PersistentLoaderHooks* loader = GetPersistentLoaderHooks();
    // An object that is not in memory still counts if the loader reports it can load it.
    return loader != nullptr && loader->isObjectAvailable(instanceID);
}

namespace
{
// Walks every live object of the map; collects what `get` gives for those derived from the class.
template <class T, class Get> int CollectDerivedObjects(int classID, std::vector<T>* out, bool sort, Get get)
{
    int count = 0;
    for (const auto& entry : GetInstanceIDMap())
    {
        if (!entry.second->IsDerivedFrom(classID))
            continue;
        ++count;
        if (out != nullptr)
            out->push_back(get(entry));
    }
    // Map order is hash order, so the sort by instance ID is the only stable order; the count is
    // returned even when out is null.
    if (sort && out != nullptr)
        std::sort(out->begin(), out->end(), [&](const T& a, const T& b) { return InstanceIDOf(a) < InstanceIDOf(b); });
    return count;
}
} // namespace

int Object::FindAllDerivedObjects(int classID, std::vector<SInt32>* out, bool sort)
{
    return CollectDerivedObjects(classID, out, sort, [](const auto& entry) { return entry.first; });
}

int Object::FindAllDerivedObjectPointers(int classID, std::vector<Object*>* out, bool sort)
{
    return CollectDerivedObjects(classID, out, sort, [](const auto& entry) { return entry.second; });
}

void Object::SetManagedWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr)
    {
        // A previous handle is freed before the new object is pinned.
        if (m_WrapperHandle != 0)
            ScriptingGCHandleFree(m_WrapperHandle);
        m_WrapperHandle = ScriptingGCHandleNewPinned(wrapper);
        m_ManagedWrapper = wrapper;
        return;
    }
    if (m_ManagedWrapper != nullptr)
    {
        // Unbinds the wrapper from this object before its pinned handle is freed.
        ScriptingWrapperClearCachedPointer(m_ManagedWrapper);
        ScriptingGCHandleFree(m_WrapperHandle);
        m_WrapperHandle = 0;
        m_ManagedWrapper = nullptr;
    }
    else if (m_WrapperHandle != 0)
    {
        // A weak handle without a bound wrapper.
        ScriptingGCHandleFree(m_WrapperHandle);
        m_WrapperHandle = 0;
    }
}

void Object::MakeWrapperWeak()
{
    if (m_WrapperHandle == 0)
        return;
    // The target is read first because SetManagedWrapper(nullptr) frees the pinned handle; the
    // weak handle then replaces it.
    ScriptingObjectPtr target = ScriptingGCHandleGetTarget(m_WrapperHandle);
    UInt32 weak = ScriptingGCHandleNewWeak(target, true);
    SetManagedWrapper(nullptr);
    m_WrapperHandle = weak;
}

bool Object::MakeWrapperStrong()
{
    if (m_WrapperHandle == 0)
        return false;
    // A weakly held wrapper may already be collected; then no wrapper is bound, the handle is
    // gone, and false is returned.
    ScriptingObjectPtr target = ScriptingGCHandleGetTarget(m_WrapperHandle);
    ScriptingGCHandleFree(m_WrapperHandle);
    m_WrapperHandle = 0;
    if (target != nullptr)
        SetManagedWrapper(target);
    return target != nullptr;
}

// ---- class registry --------------------------------------------------------------------------

void RegisterClassLifecycleCallbacks(int classID, ClassLifecycleRoutine registerRoutine,
                                     ClassLifecycleRoutine classInitializer, ClassLifecycleRoutine classCleanup)
{
    // Negative IDs are ignored; the table is indexed by class ID and grows with empty entries.
    if (classID < 0)
        return;
    Registry& registry = GetRegistry();
    if (registry.lifecycle == nullptr)
        registry.lifecycle = VEZUD_NEW(LifecycleTable, kMemPermanent)();
    LifecycleTable& table = *registry.lifecycle;
    if (table.size() < size_t(classID) + 1)
        table.resize(size_t(classID) + 1, LifecycleCallbacks{nullptr, nullptr, nullptr});
    LifecycleCallbacks& entry = table[classID];
    // A slot with any routine already set is logged as fatal; the new routines then replace it.
    if (entry.registerRoutine != nullptr || entry.classInitializer != nullptr || entry.classCleanup != nullptr)
        LogStringWithLocation(Format("ClassID: %d is already registered. ClassID's have to be unique", classID), 0,
                              __FILE__, __LINE__, LogMode::kFatal, 0, 0);
    entry = LifecycleCallbacks{registerRoutine, classInitializer, classCleanup};
}

void RegisterMaximumClassID(int count)
{
    GetRegistry().classIDCount = count;
}

int RegisterPlayerMaximumClassID()
{
    RegisterMaximumClassID(221);
    return 221;
}

int GetClassIDCount()
{
    return GetRegistry().classIDCount;
}

void RegisterObjectClass(int classID, int baseClassID, const char* name, int instanceSize, ClassFactory factory,
                         bool isAbstract)
{
    Registry& registry = GetRegistry();
    // The first registration of an ID wins; later ones are ignored.
    if (registry.classes.count(classID) != 0)
        return;
    ClassRecord* record = VEZUD_NEW(ClassRecord, kMemPermanent)();
    // The base must already be registered, or the record gets no base and its derivation chain
    // stops at itself.
    ClassMap::iterator base = registry.classes.find(baseClassID);
    record->base = base != registry.classes.end() ? base->second : nullptr;
    record->factory = factory;
    record->classID = classID;
    record->className = name;
    record->instanceSize = instanceSize;
    record->isAbstract = isAbstract;
    registry.classes[classID] = record;
    registry.names[record->className.c_str()] = classID;
}

void RegisterObjectClassRoot()
{
    RegisterObjectClass(0, -1, "Object", sizeof(Object), nullptr, true);
}

void InitializeClassRegistry()
{
    // Creates the instance map before any object is produced; without a lifecycle table, the
    // derivation bitset is left unbuilt.
    GetInstanceIDMap();
    Registry& registry = GetRegistry();
    if (registry.lifecycle == nullptr)
        return;
    // The register routines run in class-ID order, since the table is indexed by ID.
    for (const LifecycleCallbacks& entry : *registry.lifecycle)
        if (entry.registerRoutine != nullptr)
            entry.registerRoutine();

    int highest = registry.classes.empty() ? -1 : registry.classes.rbegin()->first;
    if (registry.classIDCount != 0 && registry.classIDCount < highest + 1)
        LogMessageWithLocation("Predefined maximum classID is too low. Please change RegisterMaximumClassID in "
                               "RegisterAllClasses to the highest possible classID used in a player + 1.",
                               0, __FILE__, __LINE__, LogMode::kFatal, 0, 0);
    // With no count registered, it becomes highest + 1.
    if (registry.classIDCount == 0)
        registry.classIDCount = highest + 1;

    int count = registry.classIDCount;
    registry.derivation.Resize(size_t(count) * size_t(count));
    registry.registered.Resize(size_t(count));
    // Each class sets one bit for itself and one for every base up its chain. With count 221,
    // class 82 with base 0 sets bits 82 × 221 + 82 and 82 × 221 + 0.
    for (int k = 0; k < count; ++k)
    {
        ClassMap::iterator derived = registry.classes.find(k);
        if (derived == registry.classes.end())
            continue;
        registry.registered.Set(k, true);
        for (ClassRecord* record = derived->second; record != nullptr; record = record->base)
            if (record->classID < count)
                registry.derivation.Set(size_t(record->classID) + size_t(k) * size_t(count), true);
    }
}

void RunClassInitializers()
{
    Registry& registry = GetRegistry();
    if (registry.lifecycle == nullptr)
        return;
    for (const LifecycleCallbacks& entry : *registry.lifecycle)
        if (entry.classInitializer != nullptr)
            entry.classInitializer();
}

void RunClassCleanups()
{
    Registry& registry = GetRegistry();
    if (registry.lifecycle != nullptr)
    {
        for (const LifecycleCallbacks& entry : *registry.lifecycle)
            if (entry.classCleanup != nullptr)
                entry.classCleanup();
        // Freed after the cleanups run; a later RegisterClassLifecycleCallbacks starts a new
        // table.
        VezudDelete(registry.lifecycle, kMemPermanent);
        registry.lifecycle = nullptr;
    }
    FreeInstanceIDMap();
}

const ClassRecord* ClassIDToClassRecord(int classID)
{
    Registry& registry = GetRegistry();
    ClassMap::iterator found = registry.classes.find(classID);
    return found != registry.classes.end() ? found->second : nullptr;
}

int ClassIDToBaseClassID(int classID)
{
    const ClassRecord* record = ClassIDToClassRecord(classID);
    // Unknown IDs and the root class both give 0.
    return record != nullptr && record->base != nullptr ? record->base->classID : 0;
}

const std::string& ClassIDToName(int classID)
{
    // Allocated once and never freed, so the reference returned for an unknown ID stays valid.
    static const std::string* s_Empty = new std::string();
    const ClassRecord* record = ClassIDToClassRecord(classID);
    return record != nullptr ? record->className : *s_Empty;
}

int ClassNameToID(const char* name)
{
    // A null name and an unknown name both give -1.
    if (name == nullptr)
        return -1;
    Registry& registry = GetRegistry();
    NameMap::iterator found = registry.names.find(name);
    return found != registry.names.end() ? found->second : -1;
}

int ClassNameToID(const std::string& name)
{
    return ClassNameToID(name.c_str());
}

void FindDerivedClasses(int baseClassID, std::vector<int>& out, bool onlyNonAbstract)
{
    // Appends without clearing out, and includes baseClassID itself, since every class's own bit
    // is set.
    for (const auto& entry : GetRegistry().classes)
    {
        if (onlyNonAbstract && entry.second->isAbstract)
            continue;
        if (Object::IsDerivedFromClassID(entry.first, baseClassID))
            out.push_back(entry.first);
    }
}

// ---- producing and instance IDs --------------------------------------------------------------

Object* ProduceObject(int classID, SInt32 instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    const ClassRecord* record = ClassIDToClassRecord(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;
    // A given ID is registered under the lock for kCreateObjectDefault and without it for
    // kCreateObjectDefaultNoLock; other modes leave it unregistered. With no ID, a new run-time ID
    // is assigned, locked unless the mode is kCreateObjectDefaultNoLock.
    if (instanceID != 0)
    {
        object->SetInstanceID(instanceID);
        if (mode == kCreateObjectDefault)
            RegisterInstanceLocked(object);
        else if (mode == kCreateObjectDefaultNoLock)
            RegisterInstance(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
        AssignNewInstanceID(object);
    else
        AssignNewInstanceIDLocked(object);
    return object;
}

void AssignNewInstanceID(Object* object)
{
    // Takes no lock; the counter steps by 2 from -10, giving -12, then -14.
    s_LowestRuntimeInstanceID -= 2;
    object->SetInstanceID(s_LowestRuntimeInstanceID);
    RegisterInstance(object);
}

void AssignNewInstanceIDLocked(Object* object)
{
    Mutex::AutoLock lock(GetObjectMapMutex());
    AssignNewInstanceID(object);
}

void RegisterInstance(Object* object)
{
    SInt32 instanceID = object->GetInstanceID();
    // 0 means no ID, and -1 and -2 are the map's sentinel keys. Insert keeps an existing entry for
    // the same ID.
    if (instanceID == 0 || instanceID == -1 || instanceID == -2)
        return;
    GetInstanceIDMap().insert(std::make_pair(instanceID, object));
}

void RegisterInstanceLocked(Object* object)
{
    Mutex::AutoLock lock(GetObjectMapMutex());
    RegisterInstance(object);
}

void ReserveLoadedInstanceIDs()
{
    Mutex::AutoLock lock(GetObjectMapMutex());
    // Only lowers the counter, never raises it.
    if (s_LowestRuntimeInstanceID > kReservedRuntimeInstanceIDs)
        s_LowestRuntimeInstanceID = kReservedRuntimeInstanceIDs;
}

Object* InstanceIDToObject(SInt32 instanceID)
{
    Mutex::AutoLock lock(GetObjectMapMutex());
    return InstanceIDToObjectNoLock(instanceID);
}

Object* InstanceIDToObjectThreadSafe(SInt32 instanceID)
{
    // On the main thread, the lookup goes through DereferencePPtr; elsewhere, a positive ID
    // missing from memory is loaded through the loader's threaded path.
    if (Thread::CurrentThreadIsMainThread())
        return DereferencePPtr(instanceID);
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr && instanceID > 0)
        if (const PersistentLoaderHooks* loader = GetPersistentLoaderHooks())
            object = loader->loadObjectThreaded(instanceID);
    return object;
}

void ClearInstanceIDsInMemory(SInt32* instanceIDs, int count)
{
    // Zeroes the IDs already in memory, leaving only those still to load.
    for (int i = 0; i < count; ++i)
        if (InstanceIDToObjectNoLock(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

Object* LoadPersistentObject(SInt32 instanceID)
{
    // Only positive IDs are loadable.
    if (instanceID <= 0)
        return nullptr;
    const PersistentLoaderHooks* loader = GetPersistentLoaderHooks();
    return loader != nullptr ? loader->loadObject(instanceID) : nullptr;
}

void ObjectMapLock()
{
    GetObjectMapMutex().Lock();
}

void ObjectMapUnlock()
{
    GetObjectMapMutex().Unlock();
}

size_t GetInstanceIDMapBucketCount()
{
    return GetInstanceIDMap().bucket_count();
}

size_t GetInstanceIDMapSize()
{
    return GetInstanceIDMap().size();
}
