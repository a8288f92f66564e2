/*
 * Writes each field's bytes in the layout the binary reader expects. Transfer goes through
 * SerializeTraits, which calls back into TransferBasicData, TransferPPtr or TransferSTLStyleArray,
 * and each of these appends to the CachedWriter. SetWriter must come before any transfer, and
 * CompleteWriting must come at the end so the sink learns the final size.
 */
#pragma once

#include "Runtime/BaseClasses/PersistentLoaderHooks.h"
#include "Runtime/Serialize/TransferFunctions/CacheWrap.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Appends each field's bytes at the write cursor; names and meta flags are not looked at.
class BinaryWriteTransfer : public TransferBase
{
public:
    explicit BinaryWriteTransfer(TransferInstructionFlags flags = kNoTransferInstructionFlags)
        : TransferBase(flags)
    {
    }

    void SetFlags(TransferInstructionFlags flags) { m_Flags = flags; }
    // Locks block 0 of the sink and puts the cursor at position 0.
    void SetWriter(CacheWriterBase& sink) { m_Cache.InitWrite(sink); }
    bool CompleteWriting() { return m_Cache.CompleteWriting(); }
    CachedWriter& GetCachedWriter() { return m_Cache; }

    static constexpr bool IsWriting() { return true; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T> void TransferBasicData(T& data) { m_Cache.Write(data); }

    template <class T> void TransferPPtr(PPtr<T>& data)
    {
        // Without remapping, the instance ID goes out as the file ID with a path ID of 0. The read
        // side takes the file ID back as the instance ID.
        SInt32 fileID = data.GetInstanceID();
        SInt32 pathID = 0;
        if (NeedsInstanceIDRemapping())
        {
            LocalSerializedObjectIdentifier identifier;
            InstanceIDToLocalFileReference(data.GetInstanceID(), identifier);
            fileID = identifier.localSerializedFileIndex;
            pathID = identifier.localIdentifierInFile;
        }
        m_Cache.Write(fileID);
        m_Cache.Write(pathID);
    }

    template <class Container> void TransferSTLStyleArray(Container& data, TransferMetaFlags)
    {
        typedef typename Container::value_type Element;
        // The count is written as a signed 32-bit value; the reader rejects negative counts.
        SInt32 size = SInt32(data.size());
        m_Cache.Write(size);
        if constexpr (SerializeTraits<Element>::kKind == kSerializeBasic)
        {
            // Elements of basic kind are copied as one contiguous block rather than element by
            // element.
            if (size > 0)
                m_Cache.Write(&data[0], size_t(size) * sizeof(Element));
        }
        else
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
    }

    void TransferTypeless(UInt32* size, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        m_Cache.Write(SInt32(*size));
    }
    void TransferTypelessData(UInt32 size, const void* data)
    {
        m_Cache.Write(data, size);
        // The blob is padded to 4 bytes so the next field starts aligned.
        m_Cache.Align4();
    }

    void WriteDirect(const void* data, size_t size) { m_Cache.WriteDirect(data, size); }
    void Align() { m_Cache.Align4(); }

private:
    CachedWriter m_Cache;
};
