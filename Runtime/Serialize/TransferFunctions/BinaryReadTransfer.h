#pragma once

#include <cstring>
#include <string>
#include <type_traits>

#include "Runtime/BaseClasses/PersistentLoaderHooks.h"
#include "Runtime/Serialize/TransferFunctions/CacheWrap.h"
#include "Runtime/Serialize/TransferFunctions/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

// Copies each field's bytes from the read cursor into the field.
class BinaryReadTransfer : public TransferBase
{
public:
    explicit BinaryReadTransfer(TransferInstructionFlags flags = kNoTransferInstructionFlags)
        : TransferBase(flags)
    {
    }

    void SetFlags(TransferInstructionFlags flags) { m_Flags = flags; }
    CachedReader& GetCachedReader() { return m_Cache; }

    void SetResourceImages(ResourceImage* const* images)
    {
        for (int i = 0; i < ResourceImage::kResourceImageCount; ++i)
            m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
    }
    // The next array or string read takes its bytes from this image of the file.
    void SetActiveResourceImage(ResourceImage::Kind kind) { m_ActiveResourceImage = m_ResourceImages[kind]; }
    bool HasActiveResourceImage() const { return m_ActiveResourceImage != nullptr; }
    // For a reader that takes the place of its data in the image instead of the data.
    void ClearActiveResourceImage() { m_ActiveResourceImage = nullptr; }
    const UInt8* GetResourceImagePointer(UInt32 offset, UInt32 size);
    // Where data that its owner streams later lies: offset and size in the active image, and its path.
    struct StreamedResource
    {
        UInt32 offset = 0;
        UInt32 size = 0;
        std::string path;
    };
    void GetStreamedResourceInfo(UInt32 offset, UInt32 size, StreamedResource& out) const
    {
        out.offset = offset;
        out.size = size;
        out.path = m_ActiveResourceImage != nullptr ? m_ActiveResourceImage->GetPath() : std::string();
    }

    static constexpr bool IsReading() { return true; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // A stored byte other than 0 or 1 is true, not an invalid bool.
            UInt8 byte = 0;
            m_Cache.Read(byte);
            data = byte != 0;
        }
        else
            m_Cache.Read(data);
    }

    template <class T> void TransferPPtr(PPtr<T>& data)
    {
        SInt32 fileID;
        SInt32 pathID;
        m_Cache.Read(fileID);
        m_Cache.Read(pathID);
        if (NeedsInstanceIDRemapping())
        {
            LocalSerializedObjectIdentifier identifier;
            identifier.localSerializedFileIndex = fileID;
            identifier.localIdentifierInFile = pathID;
            data.SetInstanceID(LocalFileReferenceToInstanceID(identifier));
        }
        else
            data.SetInstanceID(fileID);
    }

    template <class Container> void TransferSTLStyleArray(Container& data, TransferMetaFlags)
    {
        typedef typename Container::value_type Element;
        if (m_ActiveResourceImage != nullptr)
        {
            ReadArrayFromResourceImage(data);
            return;
        }
        SInt32 size;
        m_Cache.Read(size);
        // A count from the data is bounded by the bytes it would need before anything is allocated.
        if (size < 0 || size_t(size) > m_Cache.BytesLeft() / MinimumSerializedSize<Element>())
        {
            m_Cache.MarkCorrupted();
            data.clear();
            return;
        }
        if (data.size() != size_t(size))
            ResizeExactly(data, size_t(size));
        if constexpr (SerializeTraits<Element>::kKind == kSerializeBasic)
        {
            if (size > 0)
                m_Cache.ReadDirect(&data[0], size_t(size) * sizeof(Element));
        }
        else
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
    }

    // Reads the blob's size; a size beyond the bytes left marks the reader corrupted and gives 0.
    void TransferTypeless(UInt32* size, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SInt32 value;
        m_Cache.Read(value);
        if (value < 0 || size_t(value) > m_Cache.BytesLeft())
        {
            m_Cache.MarkCorrupted();
            value = 0;
        }
        *size = UInt32(value);
    }
    // Reads (or, with a null destination, skips) the blob, then aligns; size 0 does nothing.
    void TransferTypelessData(UInt32 size, void* data)
    {
        if (size == 0)
            return;
        if (data != nullptr)
            m_Cache.ReadDirect(data, size);
        else
            m_Cache.Skip(size);
        m_Cache.Align4();
    }

    void ReadDirect(void* data, size_t size) { m_Cache.ReadDirect(data, size); }
    void Align() { m_Cache.Align4(); }

private:
    template <class Container> static void ResizeExactly(Container& data, size_t size)
    {
        if (data.size() == size)
            return;
        if (data.capacity() == size || size < data.size())
        {
            data.resize(size);
            if (data.capacity() != size)
                data.shrink_to_fit();
            return;
        }
        Container fresh(data.get_allocator());
        fresh.reserve(size);
        fresh.resize(size);
        data.swap(fresh);
    }

    template <class Container> void ReadArrayFromResourceImage(Container& data)
    {
        typedef typename Container::value_type Element;
        UInt32 count;
        UInt32 offset;
        m_Cache.Read(count);
        m_Cache.Read(offset);
        UInt64 bytes = UInt64(count) * sizeof(Element);
        const UInt8* source = bytes <= 0xFFFFFFFFu ? GetResourceImagePointer(offset, UInt32(bytes)) : nullptr;
        m_ActiveResourceImage = nullptr;
        if constexpr (SerializeTraits<Element>::kKind == kSerializeBasic)
        {
            if (source != nullptr)
            {
                ResizeExactly(data, count);
                if (count > 0)
                    std::memcpy(&data[0], source, size_t(bytes));
            }
        }
    }

    CachedReader m_Cache;
    ResourceImage* m_ActiveResourceImage = nullptr;
    ResourceImage* m_ResourceImages[ResourceImage::kResourceImageCount] = {nullptr, nullptr, nullptr};
};
