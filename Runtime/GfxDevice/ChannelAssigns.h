#pragma once

#include <cstring>

#include "Runtime/Utilities/Types.h"

// Vertex channels of a mesh (source channels), in interleaved order; a channel mask has bit i for channel i.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTangent,
    kShaderChannelCount
};

enum
{
    kAllShaderChannelsMask = (1 << kShaderChannelCount) - 1
};

// Bytes of one channel: 12, 12, 4, 8, 8, 16.
inline constexpr int kShaderChannelSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};

// The stride of interleaved vertices holding the channels of mask.
inline int GetChannelStride(UInt32 channelMask)
{
    int stride = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (channelMask & (1u << i))
            stride += kShaderChannelSizes[i];
    return stride;
}

// The vertex inputs of a pass (target bits of a channel assignment and of the client-array mask). The device
// feeds inputs below kVertexCompCount; "every texture coordinate" and the generic attributes exist in shader
// text only.
enum VertexComponent
{
    kVertexCompNone = -1,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord7 = 12,
    kVertexCompCount = 13,
    kVertexCompAttrib0 = 13,
    kVertexCompAttrib15 = 28,
    kVertexCompTargetCount = 29
};

// Which mesh channel feeds which vertex input of a pass, made by the pass.
struct ChannelAssigns
{
    UInt32 targetMask = 0; // bit per VertexComponent
    UInt32 sourceMask = 0; // bit per ShaderChannel the pass reads
    SInt8 channels[kVertexCompTargetCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    UInt8 allowsVertexArrayObject = 1; // the set-up may be kept in a vertex-array object
    UInt8 directlyWired = 1;           // every pair is a channel to its own input: the mesh layout serves as is
    UInt8 padding[1] = {};

    // source 0 to 31, target 0 to 28.
    void Bind(ShaderChannel source, VertexComponent target)
    {
        channels[target] = static_cast<SInt8>(source);
        targetMask |= 1u << target;
        sourceMask |= 1u << source;
        directlyWired = directlyWired && IsNaturalPair(source, target);
    }
    // The target unassigned (source bits stay).
    void Unbind(VertexComponent target)
    {
        targetMask &= ~(1u << target);
        channels[target] = -1;
        directlyWired = 1;
        for (int t = 0; t < kVertexCompTargetCount; ++t)
            if (targetMask & (1u << t))
                directlyWired = directlyWired && IsNaturalPair(channels[t], t);
    }
    // Every assigned target of other assigned here too.
    void MergeFrom(const ChannelAssigns& other)
    {
        for (int t = 0; t < kVertexCompTargetCount; ++t)
            if (other.targetMask & (1u << t))
                Bind(other.GetSourceForTarget(t), static_cast<VertexComponent>(t));
    }
    bool IsEmpty() const { return targetMask == 0; }
    ShaderChannel GetSourceForTarget(int target) const { return static_cast<ShaderChannel>(channels[target]); }
    static bool IsNaturalPair(int source, int target)
    {
        return (source == kShaderChannelVertex && target == kVertexCompVertex) ||
               (source == kShaderChannelNormal && target == kVertexCompNormal) ||
               (source == kShaderChannelColor && target == kVertexCompColor) ||
               (source == kShaderChannelTexCoord0 && target == kVertexCompTexCoord0) ||
               (source == kShaderChannelTexCoord1 && target == kVertexCompTexCoord0 + 1) ||
               (source == kShaderChannelTangent && target == kVertexCompTexCoord0 + 2);
    }

    bool operator==(const ChannelAssigns& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator!=(const ChannelAssigns& other) const { return !(*this == other); }
};

// A mesh's vertex data as its owner hands it over: one pointer per channel (null = absent), a common source
// stride (0: every channel tightly packed on its own) and the vertex count.
struct VertexBufferData
{
    void* channel[kShaderChannelCount] = {};
    int stride = 0;
    int vertexCount = 0;
};

// A mesh's 16-bit indices as its owner hands them over.
struct IndexBufferData
{
    const void* indices = nullptr;
    int count = 0;
    UInt32 reserved = 0;
};
