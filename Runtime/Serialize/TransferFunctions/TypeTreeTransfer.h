#pragma once

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

// Builds the type tree of a field set: one node per visited field.
class TypeTreeTransfer : public TransferBase
{
public:
    // objectAddress/objectSize: the live object the fields lie in (null and 0 when none).
    TypeTreeTransfer(TypeTree& root, TransferInstructionFlags flags, void* objectAddress, int objectSize);

    static constexpr bool IsBuildingTypeTree() { return true; }

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        if (SerializeTraits<T>::IsAnimationChannel())
            m_Current->m_MetaFlag |= kAnimationChannelFlag;
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template <class T> void TransferBasicData(T&) { m_Current->m_ByteSize = SInt32(sizeof(T)); }
    template <class T> void TransferPPtr(PPtr<T>&) { TransferPPtrChildren(); }
    void TransferPPtrChildren();

    template <class Container> void TransferSTLStyleArray(Container&, TransferMetaFlags metaFlags)
    {
        typedef typename Container::value_type Element;
        BeginArrayTransfer("Array", "Array", metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    // A byte blob: "size" then the bytes, aligned after.
    void TransferTypeless(UInt32* size, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(UInt32 size, void* data);

    void BeginTransfer(const char* name, const char* typeName, void* address, TransferMetaFlags metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, TransferMetaFlags metaFlags);
    void EndArrayTransfer();
    void SetVersion(int version) { m_Current->m_Version = version; }
    void Align();

private:
    TypeTree& m_Root;
    TypeTree* m_Current = nullptr;
    void* m_ObjectAddress;
    int m_ObjectSize;
    SInt32 m_NextIndex = 0;
    bool m_TypelessDataMark = false;
};

// The least number of bytes one element of T takes in binary form; composites are measured once
// through their type tree. Never 0, so counts read from data can be bounded by the bytes left.
template <class T> size_t MinimumSerializedSize()
{
    constexpr SerializeKind kind = SerializeTraits<T>::kKind;
    if constexpr (kind == kSerializeBasic)
        return sizeof(T);
    else if constexpr (kind == kSerializeArray || kind == kSerializeString)
        return 4;
    else if constexpr (kind == kSerializePPtr)
        return 8;
    else
    {
        static const size_t size = []
        {
            T element{};
            TypeTree tree;
            TypeTreeTransfer transfer(tree, 0, nullptr, 0);
            transfer.Transfer(element, "data");
            size_t bytes = MinimumByteSize(tree);
            return bytes > 0 ? bytes : size_t(1);
        }();
        return size;
    }
}
