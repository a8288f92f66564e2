#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/Types.h"

// One interleaved run of vertex channels inside a vertex block.
struct StreamInfo
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(StreamInfo)
    UInt32 channelMask = 0;
    UInt32 offset = 0;
    UInt32 stride = 0;
    UInt32 align = 16;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(channelMask);
        TRANSFER(offset);
        TRANSFER(stride);
        TRANSFER(align);
    }
};

// Where one channel lies: element i at block + offset + i * stride; offset -1 when absent.
struct ChannelInfo
{
    SInt32 offset = -1;
    UInt32 stride = 0;
    bool IsValid() const { return offset >= 0; }
};

enum
{
    kMaxVertexStreams = 4
};

// Pointer and byte stride over one channel of a vertex block.
template <class T> class StrideIterator
{
public:
    StrideIterator(void* data, UInt32 stride)
        : m_Data(static_cast<UInt8*>(data))
        , m_Stride(stride)
    {
    }
    T& operator*() const { return *reinterpret_cast<T*>(m_Data); }
    T* operator->() const { return reinterpret_cast<T*>(m_Data); }
    T& operator[](size_t i) const { return *reinterpret_cast<T*>(m_Data + i * m_Stride); }
    StrideIterator& operator++()
    {
        m_Data += m_Stride;
        return *this;
    }
    bool operator!=(const StrideIterator& other) const { return m_Data != other.m_Data; }
    bool IsNull() const { return m_Data == nullptr; }
    UInt32 GetStride() const { return m_Stride; }
    void* GetPointer() const { return m_Data; }

private:
    UInt8* m_Data;
    UInt32 m_Stride;
};

// Bytes of one element of the channel.
inline int GetChannelByteSize(int channel)
{
    return kShaderChannelSizes[channel];
}

// Every per-vertex attribute of a mesh in one block, cut into up to four streams that each interleave some of
// the channels vertex by vertex, in channel order. The engine lays out one stream; blocks read with several
// are converted to one, so a resize never leaves a later stream behind.
class VertexData
{
public:
    DECLARE_SERIALIZE_TYPE_NO_PPTR(VertexData)

    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // The layout of the template (null: one stream of all channels) cut to the mask, for count vertices; the
    // channels and vertices kept keep their data, new ones hold undefined bytes.
    void Resize(UInt32 vertexCount, UInt32 channelMask, const StreamInfo* streamTemplate = nullptr);
    void Swap(VertexData& other);

    UInt32 GetChannelMask() const { return m_CurrentChannels; }
    UInt32 GetVertexCount() const { return m_VertexCount; }
    UInt32 GetDataSize() const { return m_DataSize; }
    UInt8* GetDataPointer() const { return m_Data; }
    const StreamInfo& GetStream(int index) const { return m_Streams[index]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    bool HasChannel(int channel) const
    {
        return (m_CurrentChannels & (1u << channel)) != 0 && m_Channels[channel].IsValid() && m_Data != nullptr;
    }
    UInt32 GetVertexSize() const;

    template <class T> StrideIterator<T> GetChannelBegin(int channel) const
    {
        const ChannelInfo& info = m_Channels[channel];
        return StrideIterator<T>(info.IsValid() && m_Data != nullptr ? m_Data + info.offset : nullptr, info.stride);
    }
    template <class T> StrideIterator<T> GetChannelEnd(int channel) const
    {
        const ChannelInfo& info = m_Channels[channel];
        return StrideIterator<T>(
            info.IsValid() && m_Data != nullptr ? m_Data + info.offset + size_t(m_VertexCount) * info.stride : nullptr,
            info.stride);
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The default template: one stream of all six channels.
    static const StreamInfo* GetDefaultStreams();

private:
    // Writes the template's layout cut to the mask into streams; returns the data size (64-bit, so hostile
    // counts cannot wrap).
    static UInt64 ComputeStreamLayout(const StreamInfo* streamTemplate, UInt32 channelMask, UInt32 vertexCount,
                                      StreamInfo* outStreams);
    static void ComputeChannels(const StreamInfo* streams, UInt32 channelMask, ChannelInfo* outChannels);
    void Reset();
    // Frees the block and allocates room for size bytes read from a file.
    void ReleaseBlockForRead(UInt32 size);
    // After reading: a block shorter than its layout is refused, several streams become one.
    void ValidateAfterRead(UInt32 storedMask);

    StreamInfo m_Streams[kMaxVertexStreams];
    ChannelInfo m_Channels[kShaderChannelCount];
    UInt8* m_Data = nullptr;
    UInt32 m_CurrentChannels = 0;
    UInt32 m_VertexCount = 0;
    UInt32 m_DataSize = 0;
};

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    UInt32 channels = m_CurrentChannels;
    transfer.Transfer(channels, "m_CurrentChannels", kHideInEditorMask);
    transfer.Transfer(m_VertexCount, "m_VertexCount", kHideInEditorMask);
    transfer.Transfer(m_Streams[0], "m_Streams[0]");
    transfer.Transfer(m_Streams[1], "m_Streams[1]");
    transfer.Transfer(m_Streams[2], "m_Streams[2]");
    transfer.Transfer(m_Streams[3], "m_Streams[3]");
    UInt32 size = m_DataSize;
    if constexpr (TransferFunction::IsReading())
    {
        transfer.TransferTypeless(&size, "m_DataSize", kHideInEditorMask);
        ReleaseBlockForRead(size);
        transfer.TransferTypelessData(size, m_Data);
        ValidateAfterRead(channels);
    }
    else
    {
        if (m_Data == nullptr)
            size = 0;
        transfer.TransferTypeless(&size, "m_DataSize", kHideInEditorMask);
        transfer.TransferTypelessData(size, m_Data);
    }
}
