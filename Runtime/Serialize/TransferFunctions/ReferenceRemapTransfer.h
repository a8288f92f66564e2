/*
 * Defines an interface that maps one instance ID to another, and a visitor that walks an object's
 * transfer template touching only references. A field is descended into only when its type's
 * traits say it might hold a reference; basic data and typeless blobs are skipped. Meta flags
 * build up on a stack, so each reference is handed to the functor together with the OR of the
 * flags of every field that encloses it.
 */
#pragma once

#include <vector>

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Maps one instance ID to another; the cloning remap table, the unused-asset collector and the
// dependency walk implement it.
class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() = default;
    virtual SInt32 RemapID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) = 0;
};

// Visits only object references: hands each one to the functor and, with write-back, stores the
// answer in the field.
class ReferenceRemapTransfer : public TransferBase
{
public:
    ReferenceRemapTransfer(GenerateIDFunctor& functor, bool writeBack, TransferInstructionFlags flags)
        : TransferBase(flags)
        , m_Functor(functor)
        , m_WriteBack(writeBack)
    {
        // The zero base entry lets back() work at the top level; PopMetaFlag must only pop what
        // PushMetaFlag pushed.
        m_MetaFlags.push_back(0);
    }

    static constexpr bool IsRemapPPtrTransfer() { return true; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        // Types that hold no reference compile to nothing, so a string or a vector of floats is
        // never walked.
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            // A zero flag would push an unchanged copy, so both the push and the matching pop are
            // skipped.
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template <class T> void TransferBasicData(T&) {}
    template <class T> void TransferPPtr(PPtr<T>& data)
    {
        // The functor is called even without write-back, which lets walkers record references
        // without changing them.
        SInt32 remapped = m_Functor.RemapID(data.GetInstanceID(), m_MetaFlags.back());
        if (m_WriteBack)
            data.SetInstanceID(remapped);
    }
    // Arrays push no flags, so each element sees the flags already on top of the stack.
    template <class Container> void TransferSTLStyleArray(Container& data, TransferMetaFlags)
    {
        for (auto& element : data)
            Transfer(element, "data");
    }
    void TransferTypeless(UInt32*, const char*, TransferMetaFlags = kNoTransferFlags) {}
    void TransferTypelessData(UInt32, void*) {}

    // Flags accumulate: a kStrongPPtrMask (0x40) field inside a kHideInEditorMask (0x1) field
    // gives 0x41 to every reference under it.
    void PushMetaFlag(TransferMetaFlags flags) { m_MetaFlags.push_back(flags | m_MetaFlags.back()); }
    void PopMetaFlag() { m_MetaFlags.pop_back(); }
    TransferMetaFlags GetMetaFlags() const { return m_MetaFlags.back(); }
    bool WritesBack() const { return m_WriteBack; }

private:
    GenerateIDFunctor& m_Functor;
    std::vector<TransferMetaFlags, STLAllocator<TransferMetaFlags, kMemSerialization>> m_MetaFlags;
    bool m_WriteBack;
};
