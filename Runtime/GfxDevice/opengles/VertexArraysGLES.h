#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/Types.h"

// The client-array set-up every draw shares: maps the channels of one vertex layout to GL arrays as a pass's
// channel assignment says. channelData holds one pointer per channel (offsets into the bound GL buffer, or
// client memory); availableChannels the channels the layout has; missingChannels those the caller knows are
// absent. Arrays are enabled or disabled only where the client-array mask changes. Units whose coordinate
// generation is emulated get positions or normals as three-component coordinates.
void SetupVertexArraysGLES(const ChannelAssigns& channels, void* const* channelData, int stride,
                           UInt32 availableChannels, UInt32 missingChannels);

// How many set-ups ran (the recording tests read it).
UInt32 GetVertexArraySetupCount();

// The six 16-bit indices of each quad k, first vertex v = 4k: v+1, v+2, v, v+2, v+3, v.
void FillQuadIndices(UInt16* out, int quadCount);

// The texture units the device uses: the capability's count, at most 8.
int GetTextureUnitCountGLES();

// Host ticks for the draw statistics.
UInt64 GetDrawTicks();
