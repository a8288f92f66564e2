/*
 * Keeps a mesh's vertices in one aligned block split into up to kMaxVertexStreams streams, each an
 * interleaved run of channels. ComputeStreamLayout places the streams and gives the byte size, and
 * ComputeChannels turns that layout into each channel's offset and stride. CopyChannels moves
 * vertices between two such layouts. Resize rebuilds the block for a new count or channel set.
 * ReleaseBlockForRead allocates a block of a given size, and ValidateAfterRead recomputes the
 * layout from the stored streams, checks it against the bytes held and repacks several streams
 * into the default single one.
 */
#include "Runtime/Filters/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr UInt32 kBlockAlignment = 32;
// Every block gets this many bytes past its data; the read paths zero them.
constexpr UInt32 kBlockSlack = 16;
// The largest block made: 65,536 vertices of all six channels, many times over.
constexpr UInt64 kMaxBlockSize = 0x7FFFFFFFULL;

UInt8* AllocateBlock(UInt64 dataSize)
{
    return static_cast<UInt8*>(VEZUD_MALLOC_ALIGNED(kMemVertexData, size_t(dataSize) + kBlockSlack, kBlockAlignment));
}

void FreeBlock(UInt8* block)
{
    if (block != nullptr)
        VEZUD_FREE(kMemVertexData, block);
}

// Copies the first count vertices of the channels of mask from one layout to another.
void CopyChannels(const UInt8* source, UInt32 count, const ChannelInfo* sourceChannels, UInt8* destination,
                  const ChannelInfo* destinationChannels, UInt32 mask)
{
    // Channel c of vertex i sits at offset + i * stride in either layout, so the two layouts'
    // strides and offsets may differ; a channel invalid in either layout is skipped.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(mask & (1u << c)) || !sourceChannels[c].IsValid() || !destinationChannels[c].IsValid())
            continue;
        const size_t size = size_t(GetChannelByteSize(c));
        const UInt8* from = source + sourceChannels[c].offset;
        UInt8* to = destination + destinationChannels[c].offset;
        for (UInt32 i = 0; i < count; ++i)
            std::memcpy(to + size_t(i) * destinationChannels[c].stride, from + size_t(i) * sourceChannels[c].stride,
                        size);
    }
}

UInt32 StreamChannels(const StreamInfo* streams)
{
    UInt32 mask = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        mask |= streams[s].channelMask;
    return mask;
}

int NonEmptyStreams(const StreamInfo* streams)
{
    int count = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        count += streams[s].channelMask != 0 ? 1 : 0;
    return count;
}
} // namespace

const StreamInfo* VertexData::GetDefaultStreams()
{
    // Stream 0 carries every channel and the other streams carry none.
    static const StreamInfo kDefault[kMaxVertexStreams] = {
        {kAllShaderChannelsMask, 0, 60, 16}, {0, 0, 0, 16}, {0, 0, 0, 16}, {0, 0, 0, 16}};
    return kDefault;
}

VertexData::VertexData()
{
    std::copy(GetDefaultStreams(), GetDefaultStreams() + kMaxVertexStreams, m_Streams);
}

VertexData::~VertexData()
{
    FreeBlock(m_Data);
}

// Sums the strides of the non-empty streams, which gives the bytes per vertex over all streams.
UInt32 VertexData::GetVertexSize() const
{
    UInt32 size = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask != 0)
            size += m_Streams[s].stride;
    return size;
}

// Masks each template stream down to the wanted channels and sets its stride from them. It then
// places the stream at the running offset, rounded up to its align. Empty streams keep offset 0
// and take no bytes. Returns the end of the last stream, without the slack.
UInt64 VertexData::ComputeStreamLayout(const StreamInfo* streamTemplate, UInt32 channelMask, UInt32 vertexCount,
                                       StreamInfo* outStreams)
{
    StreamInfo streams[kMaxVertexStreams];
    std::copy(streamTemplate, streamTemplate + kMaxVertexStreams, streams);
    UInt64 offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = streams[s];
        stream.channelMask &= channelMask & kAllShaderChannelsMask;
        stream.stride = UInt32(GetChannelStride(stream.channelMask));
        stream.offset = 0;
        // Aligns are powers of two from 1 to 256 (16 in every layout made here).
        if (stream.align == 0 || stream.align > 256 || (stream.align & (stream.align - 1)) != 0)
            stream.align = 16;
        if (stream.channelMask == 0)
            continue;
        // For example, a first stream ending at 36 bytes with an align of 16 gives (36 + 15) & ~15
        // = 48.
        offset = (offset + stream.align - 1) & ~UInt64(stream.align - 1);
        stream.offset = UInt32(std::min<UInt64>(offset, 0xFFFFFFFFu));
        offset += UInt64(stream.stride) * vertexCount;
    }
    std::copy(streams, streams + kMaxVertexStreams, outStreams);
    return offset;
}

// Resets every channel, then packs each stream's wanted channels in ascending channel order from
// the stream's offset, all sharing its stride. If channel 0 takes 12 bytes in a stream at 48, the
// next channel in that stream starts at 60.
void VertexData::ComputeChannels(const StreamInfo* streams, UInt32 channelMask, ChannelInfo* outChannels)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        outChannels[c] = ChannelInfo();
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        UInt32 inStream = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(streams[s].channelMask & channelMask & (1u << c)))
                continue;
            outChannels[c].offset = SInt32(streams[s].offset + inStream);
            outChannels[c].stride = streams[s].stride;
            inStream += UInt32(GetChannelByteSize(c));
        }
    }
}

void VertexData::Resize(UInt32 vertexCount, UInt32 channelMask, const StreamInfo* streamTemplate)
{
    channelMask &= kAllShaderChannelsMask;
    if (streamTemplate == nullptr)
        streamTemplate = GetDefaultStreams();
    StreamInfo streams[kMaxVertexStreams];
    const UInt64 dataSize = ComputeStreamLayout(streamTemplate, channelMask, vertexCount, streams);
    // Only the channels some stream of the template carries are held.
    channelMask = StreamChannels(streams);
    ChannelInfo channels[kShaderChannelCount];
    ComputeChannels(streams, channelMask, channels);

    // One stream before and after with the same channels: the block grows or shrinks in place.
    const bool sameSingleStream = m_Data != nullptr && channelMask == m_CurrentChannels &&
                                  NonEmptyStreams(m_Streams) <= 1 && NonEmptyStreams(streams) <= 1 &&
                                  std::memcmp(channels, m_Channels, sizeof(channels)) == 0;
    // Checking kMaxBlockSize first keeps the UInt32 size stored in m_DataSize from being
    // truncated. A size that is too large takes the same path as a failed allocation.
    UInt8* block = dataSize <= kMaxBlockSize ? AllocateBlock(dataSize) : nullptr;
    if (block == nullptr)
    {
        ErrorString(Format("Could not allocate %u vertices of %u bytes; the vertices are dropped.", vertexCount,
                           UInt32(GetChannelStride(channelMask))));
        // Reset swaps in an empty VertexData, whose destructor then frees the old block.
        Reset();
        return;
    }
    if (sameSingleStream)
    {
        // With the same single stream, every vertex has the same bytes at the same offsets, so
        // copying a byte prefix keeps the first min(old, new) vertices.
        std::memcpy(block, m_Data, size_t(std::min<UInt64>(dataSize, m_DataSize)));
        FreeBlock(m_Data);
        m_Data = block;
    }
    else
    {
        // Otherwise, only the channels both layouts hold are copied, for the vertices both counts
        // share.
        if (m_Data != nullptr)
            CopyChannels(m_Data, std::min(m_VertexCount, vertexCount), m_Channels, block, channels,
                         channelMask & m_CurrentChannels);
        FreeBlock(m_Data);
        m_Data = block;
    }
    std::copy(streams, streams + kMaxVertexStreams, m_Streams);
    std::copy(channels, channels + kShaderChannelCount, m_Channels);
    m_DataSize = UInt32(dataSize);
    m_CurrentChannels = channelMask;
    m_VertexCount = vertexCount;
}

// Swaps ownership of the block along with the layout.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

void VertexData::Reset()
{
    VertexData empty;
    Swap(empty);
}

void VertexData::ReleaseBlockForRead(UInt32 size)
{
    FreeBlock(m_Data);
    m_Data = AllocateBlock(size);
    // Only the kBlockSlack bytes past size are zeroed here.
    std::memset(m_Data + size, 0, kBlockSlack);
    m_DataSize = size;
}

void VertexData::ValidateAfterRead(UInt32 storedMask)
{
    UInt32 mask = storedMask & kAllShaderChannelsMask;
    // When there are stored vertices but no stored mask, the mask becomes the channels their
    // streams carry.
    if (m_VertexCount != 0 && mask == 0)
        for (int s = 0; s < kMaxVertexStreams; ++s)
            mask |= m_Streams[s].channelMask & kAllShaderChannelsMask;
    // Vertices without any channel hold nothing.
    if (mask == 0)
        m_VertexCount = 0;

    // Stored offsets and strides do not count: the layout follows from the streams' channels and aligns.
    StreamInfo streams[kMaxVertexStreams];
    const UInt64 needed = ComputeStreamLayout(m_Streams, mask, m_VertexCount, streams);
    // A channel of the stored mask that no stream carries is not held.
    mask = StreamChannels(streams);
    if (mask == 0)
        m_VertexCount = 0;
    // With no vertices, every stream adds 0 bytes, so needed is 0 and the check passes.
    if (needed > m_DataSize)
    {
        ErrorString(Format("Vertex data of %u vertices holds %u bytes but its channels need %llu; the vertices "
                           "are dropped.",
                           m_VertexCount, m_DataSize, static_cast<unsigned long long>(needed)));
        Reset();
        return;
    }
    ChannelInfo channels[kShaderChannelCount];
    ComputeChannels(streams, mask, channels);
    // m_Channels must hold the recomputed layout before the repack below, which reads the old
    // block through it.
    std::copy(streams, streams + kMaxVertexStreams, m_Streams);
    std::copy(channels, channels + kShaderChannelCount, m_Channels);
    m_CurrentChannels = mask;
    if (NonEmptyStreams(m_Streams) > 1)
    {
        // Several streams become the single-stream layout the engine resizes and draws by.
        StreamInfo single[kMaxVertexStreams];
        const UInt64 size = ComputeStreamLayout(GetDefaultStreams(), mask, m_VertexCount, single);
        ChannelInfo singleChannels[kShaderChannelCount];
        ComputeChannels(single, mask, singleChannels);
        UInt8* block = AllocateBlock(size);
        // The new block's slack is zeroed, as in ReleaseBlockForRead.
        std::memset(block + size, 0, kBlockSlack);
        CopyChannels(m_Data, m_VertexCount, m_Channels, block, singleChannels, mask);
        FreeBlock(m_Data);
        m_Data = block;
        std::copy(single, single + kMaxVertexStreams, m_Streams);
        std::copy(singleChannels, singleChannels + kShaderChannelCount, m_Channels);
        m_DataSize = UInt32(size);
    }
}
