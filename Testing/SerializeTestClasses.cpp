/*
 * Defines how the serialization test classes transfer their fields, and how they are registered.
 * Each Transfer runs the Object base transfer first and then its fields in a fixed order, and that
 * order is the byte layout that file tests write by hand. TestAwakeObject appends its
 * threaded-load, load and clear callbacks to one shared journal under a mutex.
 * RegisterSerializeTestClasses registers Object and the four test classes, then initializes the
 * registry, once per process.
 */
#include "Testing/SerializeTestClasses.h"

#include <mutex>

template <class TransferFunction> void TestMixedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Count);
    TRANSFER(m_Speed);
    TRANSFER(m_Mask);
    TRANSFER(m_Weight);
    TRANSFER(m_Small);
    TRANSFER(m_Byte);
    TRANSFER(m_Enabled);
    // Aligns the stream after the 2-, 1- and 1-byte fields so m_Layer starts aligned; moving a
    // field across this call changes the layout.
    transfer.Align();
    TRANSFER(m_Layer);
    TRANSFER(m_Time);
    TRANSFER(m_Name);
    TRANSFER(m_Values);
    TRANSFER(m_Target);
}
IMPLEMENT_OBJECT_SERIALIZE(TestMixedObject)
IMPLEMENT_OBJECT_CLASS(TestMixedObject)

template <class TransferFunction> void TestNestedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Entries);
    TRANSFER(m_Grid);
    TRANSFER_WITH_FLAGS(m_Owner, kStrongPPtrMask);
}
IMPLEMENT_OBJECT_SERIALIZE(TestNestedObject)
IMPLEMENT_OBJECT_CLASS(TestNestedObject)

template <class TransferFunction> void TestBlobObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Name);
    TRANSFER(m_Bytes);
    // The size is transferred first as a plain UInt32, so when writing it carries the blob's
    // length and when reading it receives the stored length.
    UInt32 size = UInt32(m_Blob.size());
    transfer.TransferTypeless(&size, "m_Blob");
    // Reading must size the buffer before the raw bytes are copied into it.
    if (transfer.IsReading())
        m_Blob.resize(size);
    // An empty blob passes null with size zero instead of the data pointer of an empty vector.
    transfer.TransferTypelessData(size, m_Blob.empty() ? nullptr : m_Blob.data());
}
IMPLEMENT_OBJECT_SERIALIZE(TestBlobObject)
IMPLEMENT_OBJECT_CLASS(TestBlobObject)

template <class TransferFunction> void TestAwakeObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER_WITH_FLAGS(m_Strong, kStrongPPtrMask);
    TRANSFER(m_Weak);
}
IMPLEMENT_OBJECT_SERIALIZE(TestAwakeObject)
IMPLEMENT_OBJECT_CLASS(TestAwakeObject)

std::vector<std::string>& TestAwakeObject::Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

namespace
{
// The loading thread and the main thread both write the journal.
void AddToJournal(const std::string& entry)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    TestAwakeObject::Journal().push_back(entry);
}
} // namespace

void TestAwakeObject::OnAfterLoad(int mode)
{
    AddToJournal("load" + std::to_string(mode) + ":" + std::to_string(GetInstanceID()));
}

// Null unless a test sets it, which lets a test run code on the loading thread just before the
// entry is journaled.
void (*TestAwakeObject::s_ThreadedHook)() = nullptr;

void TestAwakeObject::OnAfterLoadThreaded()
{
    if (s_ThreadedHook != nullptr)
        s_ThreadedHook();
    AddToJournal("thread:" + std::to_string(GetInstanceID()));
}

void TestAwakeObject::ClearTransientState()
{
    Object::ClearTransientState();
    AddToJournal("clear:" + std::to_string(GetInstanceID()));
}

void RegisterSerializeTestClassCallbacks()
{
    RegisterClassLifecycleCallbacks(TestMixedObject::GetClassIDStatic(), &TestMixedObject::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(TestNestedObject::GetClassIDStatic(), &TestNestedObject::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(TestBlobObject::GetClassIDStatic(), &TestBlobObject::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(TestAwakeObject::GetClassIDStatic(), &TestAwakeObject::RegisterClass, nullptr,
                                    nullptr);
}

void RegisterSerializeTestClasses()
{
    // Later calls return at once, so several fixtures in one process can call this.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterPlayerMaximumClassID();
    RegisterClassLifecycleCallbacks(Object::GetClassIDStatic(), &Object::RegisterClass, nullptr, nullptr);
    RegisterSerializeTestClassCallbacks();
    // Comes after all the lifecycle callbacks above have been registered.
    InitializeClassRegistry();
}
