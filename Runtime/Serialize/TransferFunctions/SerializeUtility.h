#pragma once

#include "Runtime/Serialize/TransferFunctions/BinaryReadTransfer.h"
#include "Runtime/Serialize/TransferFunctions/BinaryWriteTransfer.h"
#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

// Every serializable class lists its fields once:
//
//     class Light : public Behaviour
//     {
//         DECLARE_OBJECT_CLASS(Light, Behaviour, 108, false)
//         DECLARE_OBJECT_SERIALIZE()
//         ...
//     };
//
//     template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);
//         TRANSFER(m_Color);
//         TRANSFER(m_Enabled);
//         transfer.Align();
//     }
//     IMPLEMENT_OBJECT_SERIALIZE(Light)

#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_WITH_FLAGS(x, flags) transfer.Transfer(x, #x, flags)

// In the class body: the transfer template and the four transfer hooks of Object.
#define DECLARE_OBJECT_SERIALIZE()                                                                                     \
public:                                                                                                                \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                                       \
    void WriteBinary(BinaryWriteTransfer& transfer) override;                                                          \
    void ReadBinary(BinaryReadTransfer& transfer) override;                                                            \
    void RemapReferences(ReferenceRemapTransfer& transfer) override;                                                   \
    void BuildTypeTree(TypeTreeTransfer& transfer) override;

// In the source file, after the transfer template: the hooks (the object is the root field "Base"
// of its type tree) and the template for each visitor, so derived classes elsewhere can call it.
#define IMPLEMENT_OBJECT_SERIALIZE(Name)                                                                               \
    void Name::WriteBinary(BinaryWriteTransfer& transfer)                                                              \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Name::ReadBinary(BinaryReadTransfer& transfer)                                                                \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Name::RemapReferences(ReferenceRemapTransfer& transfer)                                                       \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Name::BuildTypeTree(TypeTreeTransfer& transfer)                                                               \
    {                                                                                                                  \
        transfer.BeginTransfer("Base", Name::GetClassStringStatic(), this, kNoTransferFlags);                          \
        Transfer(transfer);                                                                                            \
        transfer.EndTransfer();                                                                                        \
    }                                                                                                                  \
    template void Name::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);                                           \
    template void Name::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);                                             \
    template void Name::Transfer<ReferenceRemapTransfer>(ReferenceRemapTransfer&);                                     \
    template void Name::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

// Writes an object into a byte buffer and reads one back from bytes (cloning, tests, tools).
// Without kReadWriteFromSerializedFile references stay raw instance IDs.
void WriteObjectToBuffer(Object& object, SerializeBuffer& buffer,
                         TransferInstructionFlags flags = kNoTransferInstructionFlags);
// Returns false when the read left the range or did not consume exactly the bytes.
bool ReadObjectFromBuffer(Object& object, const UInt8* data, size_t size,
                          TransferInstructionFlags flags = kNoTransferInstructionFlags);
