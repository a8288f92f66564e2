/*
 * Declares the object root, the class registry and the instance-ID lookups that tie engine objects
 * to IDs. Each class registers a ClassRecord (ID, base, name, size, factory) through its
 * RegisterClass routine. ProduceObject finds that record and runs its factory, and the creation
 * mode then decides when the new object enters the instance-ID map. References are stored as
 * instance IDs. PPtr resolves its ID on every dereference and loads a missing file object through
 * LoadPersistentObject, while ObjectRefSlot resolves once and then keeps the pointer. Both use the
 * class-ID derivation check, so an object of the wrong class comes back as null.
 */
#pragma once

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Utilities/Types.h"

// These types are only taken by reference in the virtual transfer hooks below, so declarations are
// enough here.
class BinaryReadTransfer;
class BinaryWriteTransfer;
class ReferenceRemapTransfer;
class TypeTreeTransfer;
class Object;

// How ProduceObject treats the instance ID.
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,           // main thread; the map is locked here
    kCreateObjectFromNonMainThread = 1, // loading thread; a given ID enters the map at integration
    kCreateObjectDefaultNoLock = 2,     // the caller holds the object-map lock
};

// This has the signature of each class's Produce function. The record of an abstract class stores
// null here instead.
typedef Object* (*ClassFactory)(MemoryLabel label, ObjectCreationMode mode);
// This is the type of the register routine, class initializer and class cleanup passed to
// RegisterClassLifecycleCallbacks.
typedef void (*ClassLifecycleRoutine)();

// There is one registry entry per class ID, filled by RegisterObjectClass from the values that
// IMPLEMENT_OBJECT_CLASS passes.
struct ClassRecord
{
    // This points to the base class's record. IMPLEMENT_OBJECT_CLASS registers a missing base
    // first, so the base record exists when the derived one is added.
    ClassRecord* base;
    // This is null for an abstract class, and ProduceObject then returns null for that ID, as the
    // tests check for ID 100.
    ClassFactory factory;
    int classID;
    std::string className;
    // This is sizeof the concrete C++ class only, not any memory the object allocates later.
    int instanceSize;
    bool isAbstract;
};

// The root of every engine object. Objects are produced by class ID through the registry.
class Object
{
public:
    // Each factory forwards its label and creation mode to this constructor through the derived
    // constructors.
    Object(MemoryLabel label, ObjectCreationMode mode);
    virtual ~Object();
    // An object is one map entry under one instance ID, so copying and assignment are deleted.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual void OnAfterLoad(int /*mode*/) {}
    virtual void OnAfterLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void ResetToDefaults() {}
    virtual void ResetToSurroundings() {}
    virtual std::string GetName() const { return std::string(); }
    virtual void SetName(const char* /*name*/) {}
    // This resets only the hide flags; the temporary marks and the persistent bit keep their
    // values.
    virtual void ClearTransientState() { m_HideFlags = 0; }
    virtual bool SkipsReferenceScan() const { return false; }
    virtual int GetClassID() const { return 0; }
    // m_HideFlags is a 4-bit field, so only the low four bits survive: 0x35 is stored as 5.
    virtual void SetHideFlags(int flags) { m_HideFlags = flags & 15; }
    virtual int GetMemoryFootprint() const { return 0; }
    virtual bool NeedsPerObjectTypeTree() const { return false; }
    virtual void WriteBinary(BinaryWriteTransfer& /*transfer*/) {}
    virtual void ReadBinary(BinaryReadTransfer& /*transfer*/) {}
    virtual void RemapReferences(ReferenceRemapTransfer& /*transfer*/) {}
    virtual void BuildTypeTree(TypeTreeTransfer& /*transfer*/) {}
    // The root has no serialized fields; a class's transfer template starts with Super::Transfer.
    template <class TransferFunction> void Transfer(TransferFunction& /*transfer*/) {}

    // The root's class ID is 0; every produced object answers true to IsDerivedFrom(0).
    static int GetClassIDStatic() { return 0; }
    static const char* GetClassStringStatic() { return "Object"; }
    static bool IsAbstractStatic() { return true; }
    static void RegisterClass();

    SInt32 GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(SInt32 instanceID) { m_InstanceID = instanceID; }
    MemoryLabel GetMemoryLabel() const { return m_MemoryLabel; }
    int GetHideFlags() const { return m_HideFlags; }
    int GetTemporaryMarks() const { return m_TemporaryMarks; }
    // This is masked to the 8-bit field, so 0x1ff is stored as 0xff. The hide flags in the
    // neighbouring field are untouched.
    void SetTemporaryMarks(int marks) { m_TemporaryMarks = marks & 255; }
    bool IsPersistent() const { return m_IsPersistent; }
    // This only sets the flag. DestroyAndUnpersist reads it to decide whether the persistent
    // manager must detach the object first.
    void SetPersistentBit(bool persistent) { m_IsPersistent = persistent; }

    bool IsDerivedFrom(int classID) const;
    // This compile-time form passes T's static class ID to the run-time check.
    template <class T> bool IsDerivedFrom() const { return IsDerivedFrom(T::GetClassIDStatic()); }
    // False for a class ID outside the registered range.
    static bool IsDerivedFromClassID(int derivedClassID, int baseClassID);
    const std::string& GetClassName() const;

    // Destruction: the destructor runs, then the memory is freed under the object's own label.
    static void DeleteWithLabel(Object* object);
    // A null argument is accepted and does nothing.
    static void DestroyLocked(Object* object);
    // A persistent object is first detached through the persistent manager; a transient one is
    // destroyed without that call. Null does nothing.
    static void DestroyAndUnpersist(Object* object);
    // This destroys the object registered under the ID, running its destructor like DestroyLocked.
    static void UnloadFromMemory(SInt32 instanceID);

    static void SetDisallowImmediateDestroy(bool disallow);
    static bool IsImmediateDestroyDisallowed();

    // This is true while an object with this ID is in the map and false once it has been
    // destroyed.
    static bool IsAvailable(SInt32 instanceID);
    // This counts objects of the class or of any class derived from it. The out vector may be null
    // to count only, and sort orders the result by ascending instance ID.
    static int FindAllDerivedObjects(int classID, std::vector<SInt32>* out, bool sort);
    static int FindAllDerivedObjectPointers(int classID, std::vector<Object*>* out, bool sort);

    // Managed wrapper, held through a scripting GC handle.
    void SetManagedWrapper(ScriptingObjectPtr wrapper);
    ScriptingObjectPtr GetManagedWrapper() const { return m_ManagedWrapper; }
    UInt32 GetWrapperHandle() const { return m_WrapperHandle; }
    // This drops the cached wrapper pointer but keeps the GC handle, so a collection that finds no
    // other holder can clear the wrapper.
    void MakeWrapperWeak();
    // This restores the pointer from the handle. It returns false when there is no handle, or when
    // a collection has cleared the target; in that case the handle is released and reads 0.
    bool MakeWrapperStrong();

private:
    // 0 is the null ID for PPtr and ObjectRefSlot. Run-time IDs are negative and even.
    SInt32 m_InstanceID;
    bool m_IsPersistent : 1;
    MemoryLabel m_MemoryLabel;
    // The 4-bit and 8-bit fields share one UInt16, which is why their setters mask the input.
    UInt16 m_HideFlags : 4;
    UInt16 m_TemporaryMarks : 8;
    // This is 0 while no GC handle is held.
    UInt32 m_WrapperHandle;
    // This is the cached target of the handle, and it is null while the handle is weak.
    ScriptingObjectPtr m_ManagedWrapper;
};

// ---- class registry --------------------------------------------------------------------------

// The script behaviour's class, which code below the scripting host recognises by its ID.
constexpr int kMonoBehaviourClassID = 114;

// This stores the three routines for a class ID. A second call with the same ID logs an "already
// registered" error.
void RegisterClassLifecycleCallbacks(int classID, ClassLifecycleRoutine registerRoutine,
                                     ClassLifecycleRoutine classInitializer, ClassLifecycleRoutine classCleanup);
// This sets the class-ID range. IDs at or above count have no derivation entry, so
// IsDerivedFromClassID answers false for them. A count at or below a registered class ID is
// reported.
void RegisterMaximumClassID(int count);
// After this the tests see a count of 221, so IDs 0 to 220 are in range.
int RegisterPlayerMaximumClassID();
int GetClassIDCount();
void RegisterObjectClass(int classID, int baseClassID, const char* name, int instanceSize, ClassFactory factory,
                         bool isAbstract);
void RegisterObjectClassRoot();
// This runs the registered register routines; afterwards the instance-ID map has 131072 buckets.
void InitializeClassRegistry();
void RunClassInitializers();
void RunClassCleanups();

const ClassRecord* ClassIDToClassRecord(int classID);
int ClassIDToBaseClassID(int classID);
// This returns an empty string for an ID with no record.
const std::string& ClassIDToName(int classID);
// This returns -1 for an unknown name.
int ClassNameToID(const char* name);
int ClassNameToID(const std::string& name);
// This lists the base itself and every class derived from it in ascending ID order. With
// onlyNonAbstract set, abstract classes such as the root are dropped.
void FindDerivedClasses(int baseClassID, std::vector<int>& out, bool onlyNonAbstract);

// ---- producing and instance IDs --------------------------------------------------------------

Object* ProduceObject(int classID, SInt32 instanceID, MemoryLabel label, ObjectCreationMode mode);
// Instance ID 0 asks for a new run-time ID; the tests see these start at -12 and step down by 2.
template <class T>
T* ProduceObject(SInt32 instanceID = 0, MemoryLabel label = kMemBaseObject,
                 ObjectCreationMode mode = kCreateObjectDefault)
{
    // The cast holds because the factory registered under T's class ID constructs a T.
    return static_cast<T*>(ProduceObject(T::GetClassIDStatic(), instanceID, label, mode));
}

void AssignNewInstanceID(Object* object);
void AssignNewInstanceIDLocked(Object* object);
void RegisterInstance(Object* object);
void RegisterInstanceLocked(Object* object);
// This leaves the run-time ID counter unchanged when it is already below -10000.
void ReserveLoadedInstanceIDs();

Object* InstanceIDToObject(SInt32 instanceID);
// Off the main thread, a miss is loaded through the persistent manager's threaded loader.
Object* InstanceIDToObjectThreadSafe(SInt32 instanceID);
// Each entry whose ID has an object in memory is set to 0; the others keep their value.
void ClearInstanceIDsInMemory(SInt32* instanceIDs, int count);
// A negative ID is not passed on. A positive one goes to the persistent manager's LoadObject, and
// its result is returned.
Object* LoadPersistentObject(SInt32 instanceID);

// This pairs with ObjectMapUnlock around production in kCreateObjectDefaultNoLock mode.
void ObjectMapLock();
void ObjectMapUnlock();

size_t GetInstanceIDMapBucketCount();
size_t GetInstanceIDMapSize();

// ---- references ------------------------------------------------------------------------------

// A persistent reference by instance ID; dereferencing loads file objects on demand (main thread).
template <class T> class PPtr
{
public:
    PPtr()
        : m_InstanceID(0)
    {
    }
    explicit PPtr(SInt32 instanceID)
        : m_InstanceID(instanceID)
    {
    }
    // A null pointer gives ID 0, the null reference.
    PPtr(const T* object)
        : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0)
    {
    }

    SInt32 GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(SInt32 instanceID) { m_InstanceID = instanceID; }
    // Only ID 0 counts as null here. A non-zero ID can still dereference to null when the object
    // is missing or of another class.
    bool IsNull() const { return m_InstanceID == 0; }

    // Null for 0, for an object that cannot be found or loaded, and for an object of another class.
    T* Get() const;
    // Every conversion repeats the lookup and the class check; unlike ObjectRefSlot, nothing is
    // cached.
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    // This orders by ID only, so PPtrs can key sorted containers without touching the objects.
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    static const char* GetTypeString() { return T::GetClassStringStatic(); }

private:
    SInt32 m_InstanceID;
};

// Main thread: the object in memory, else the persistent manager's load of a file object.
inline Object* DereferencePPtr(SInt32 instanceID)
{
    // 0 never reaches the map or the loader.
    if (instanceID == 0)
        return nullptr;
    if (Object* object = InstanceIDToObjectNoLock(instanceID))
        return object;
    // Only a miss in memory reaches the persistent manager.
    return LoadPersistentObject(instanceID);
}

template <class T> T* PPtr<T>::Get() const
{
    Object* object = DereferencePPtr(m_InstanceID);
    // An object of an unrelated class is treated as missing rather than cast: a PPtr<TestSound> to
    // a texture yields null.
    if (object == nullptr || !object->IsDerivedFrom(T::GetClassIDStatic()))
        return nullptr;
    return static_cast<T*>(object);
}

// A pointer field that holds (instance ID | 1) until its first use resolves it.
template <class T> class ObjectRefSlot
{
public:
    ObjectRefSlot()
        : m_Value(0)
    {
    }

    void SetInstanceID(SInt32 instanceID)
    {
        // Objects come from allocations aligned to at least 16 bytes, so a set low bit cannot be a
        // pointer. The ID is sign-extended first: -12 becomes ...FFF4 and is stored as ...FFF5.
        m_Value = instanceID == 0 ? 0 : (static_cast<uintptr_t>(static_cast<intptr_t>(instanceID)) | 1u);
    }
    // Any stored pointer, null included, counts as resolved.
    void Set(T* object) { m_Value = reinterpret_cast<uintptr_t>(object); }
    bool IsResolved() const { return (m_Value & 1u) == 0; }
    SInt32 GetInstanceID() const
    {
        // Clearing the tag gives back an even ID exactly, and the intptr_t cast restores its sign:
        // ...FFF5 yields -12.
        if (!IsResolved())
            return static_cast<SInt32>(static_cast<intptr_t>(m_Value & ~uintptr_t(1)));
        T* object = reinterpret_cast<T*>(m_Value);
        // Once resolved, the ID is read from the object, or is 0 for null.
        return object != nullptr ? object->GetInstanceID() : 0;
    }

    T* Get()
    {
        if (!IsResolved())
            m_Value = reinterpret_cast<uintptr_t>(PPtr<T>(GetInstanceID()).Get());
        return reinterpret_cast<T*>(m_Value);
    }
    operator T*() { return Get(); }
    T* operator->() { return Get(); }

private:
    // This holds either a pointer (low bit 0) or an even instance ID with bit 0 set; 0 means null
    // in both readings.
    uintptr_t m_Value;
};

// ---- class declaration helpers ---------------------------------------------------------------

// In the class body: the class ID, name, factory and registration of a derived class.
#define DECLARE_OBJECT_CLASS(Name, BaseName, ClassIDValue, Abstract)                                                   \
public:                                                                                                                \
    typedef BaseName Super;                                                                                            \
    static int GetClassIDStatic()                                                                                      \
    {                                                                                                                  \
        return ClassIDValue;                                                                                           \
    }                                                                                                                  \
    static const char* GetClassStringStatic()                                                                          \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
    static bool IsAbstractStatic()                                                                                     \
    {                                                                                                                  \
        return Abstract;                                                                                               \
    }                                                                                                                  \
    int GetClassID() const override                                                                                    \
    {                                                                                                                  \
        return ClassIDValue;                                                                                           \
    }                                                                                                                  \
    static void RegisterClass();                                                                                       \
    static Object* Produce(MemoryLabel label, ObjectCreationMode mode);

// In the source file of the class.
#define IMPLEMENT_OBJECT_CLASS(Name)                                                                                   \
    Object* Name::Produce(MemoryLabel label, ObjectCreationMode mode)                                                  \
    {                                                                                                                  \
        void* memory = alignof(Name) > 16                                                                              \
                           ? AllocateWithLabel(sizeof(Name), int(alignof(Name)), label, 0, __FILE__, __LINE__)         \
                           : AllocateWithLabelAlign16(sizeof(Name), label, __FILE__, __LINE__);                        \
        return memory != nullptr ? new (memory) Name(label, mode) : nullptr;                                           \
    }                                                                                                                  \
    void Name::RegisterClass()                                                                                         \
    {                                                                                                                  \
        if (ClassIDToClassRecord(Super::GetClassIDStatic()) == nullptr)                                                \
            Super::RegisterClass();                                                                                    \
        RegisterObjectClass(GetClassIDStatic(), Super::GetClassIDStatic(), #Name, sizeof(Name),                        \
                            IsAbstractStatic() ? nullptr : &Name::Produce, IsAbstractStatic());                        \
    }
