#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// Serializable classes for the transfer and file tests, benchmarks and fuzzers.

// Twelve mixed fields: numbers, a bool run, a string, a vector and a reference.
class TestMixedObject : public Object
{
    DECLARE_OBJECT_CLASS(TestMixedObject, Object, 216, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestMixedObject(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }

    int m_Count = 0;
    float m_Speed = 0;
    UInt32 m_Mask = 0;
    float m_Weight = 0;
    SInt16 m_Small = 0;
    UInt8 m_Byte = 0;
    bool m_Enabled = false;
    int m_Layer = 0;
    double m_Time = 0;
    std::string m_Name;
    std::vector<float> m_Values;
    PPtr<Object> m_Target;
};

// An element with its own reference and text, held by value in a vector.
struct TestEntry
{
    DECLARE_SERIALIZE_TYPE(TestEntry)
    std::string m_Key;
    int m_Value = 0;
    PPtr<Object> m_Object;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Key);
        TRANSFER(m_Value);
        TRANSFER_WITH_FLAGS(m_Object, kStrongPPtrMask);
    }
    bool operator==(const TestEntry& other) const
    {
        return m_Key == other.m_Key && m_Value == other.m_Value && m_Object == other.m_Object;
    }
};

// Nested composites: a vector of entries and a vector of vectors.
class TestNestedObject : public Object
{
    DECLARE_OBJECT_CLASS(TestNestedObject, Object, 217, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestNestedObject(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }

    std::vector<TestEntry> m_Entries;
    std::vector<std::vector<int>> m_Grid;
    PPtr<Object> m_Owner;
};

// A byte run and a typeless blob.
class TestBlobObject : public Object
{
    DECLARE_OBJECT_CLASS(TestBlobObject, Object, 218, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestBlobObject(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }

    std::string m_Name;
    std::vector<UInt8> m_Bytes;
    std::vector<UInt8> m_Blob;
};

// Records its after-load calls in a process-wide journal: "thread:<id>" and "load<mode>:<id>".
class TestAwakeObject : public Object
{
    DECLARE_OBJECT_CLASS(TestAwakeObject, Object, 219, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestAwakeObject(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    void OnAfterLoad(int mode) override;
    void OnAfterLoadThreaded() override;
    void ClearTransientState() override;

    int m_Value = 0;
    PPtr<Object> m_Strong; // followed by the dependency walk
    PPtr<Object> m_Weak;

    static std::vector<std::string>& Journal();
    // Called by OnAfterLoadThreaded when set, before the journal entry.
    static void (*s_ThreadedHook)();
};

// Registers Object and the test classes and initializes the registry, once per process.
void RegisterSerializeTestClasses();
// Only the test classes' lifecycle callbacks, for a caller that registers the other classes itself.
void RegisterSerializeTestClassCallbacks();
