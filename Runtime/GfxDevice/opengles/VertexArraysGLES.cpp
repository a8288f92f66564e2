/*
 * Binds vertex data to fixed-function client arrays and supplies the helpers the draw code needs
 * alongside it. SetupVertexArraysGLES first drops requested targets whose channel is missing, then
 * compares what remains with the client array mask from the previous setup, so only arrays whose
 * state changes get enabled or disabled, while each wanted array gets its pointer again. Texture
 * units that the device marks for coordinate generation then have their coordinate array fed from
 * positions or normals, and the resulting mask is stored for the next setup to diff against. Other
 * helpers clamp the unit count, count setups, build quad index lists and read a tick clock.
 */
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include <chrono>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

namespace
{
// Per shader channel: component count and GL type used when that channel feeds an array; index 2
// is the only one sent as 4 unsigned bytes.
const GLint kChannelComponents[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
const GLenum kChannelTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT};

// Incremented on every setup call and read through GetVertexArraySetupCount; it is a plain counter
// with no synchronisation.
UInt32 s_SetupCount = 0;

int UnitCount()
{
    return GetTextureUnitCountGLES();
}

void SetArray(int target, int source, const void* pointer, int stride)
{
    const GLESFunctions& gl = GLES();
    switch (target)
    {
    case kVertexCompVertex:
        gl.VertexPointer(kChannelComponents[source], kChannelTypes[source], stride, pointer);
        break;
    case kVertexCompColor:
        gl.ColorPointer(kChannelComponents[source], kChannelTypes[source], stride, pointer);
        break;
    case kVertexCompNormal:
        // Normal arrays take no component count in GL: they are always three components.
        gl.NormalPointer(kChannelTypes[source], stride, pointer);
        break;
    default:
        // Every target past the normal is a texture coordinate target; the caller selects its unit
        // with ClientActiveTexture first.
        gl.TexCoordPointer(kChannelComponents[source], kChannelTypes[source], stride, pointer);
        break;
    }
}

GLenum ArrayOf(int target)
{
    switch (target)
    {
    case kVertexCompVertex:
        return GL_VERTEX_ARRAY;
    case kVertexCompColor:
        return GL_COLOR_ARRAY;
    case kVertexCompNormal:
        return GL_NORMAL_ARRAY;
    default:
        return GL_TEXTURE_COORD_ARRAY;
    }
}
} // namespace

void SetupVertexArraysGLES(const ChannelAssigns& channels, void* const* channelData, int stride,
                           UInt32 availableChannels, UInt32 missingChannels)
{
    const GLESFunctions& gl = GLES();
    ++s_SetupCount;
    // A channel is treated as absent when it is flagged missing or not flagged available.
    const UInt32 absent = missingChannels | ~availableChannels;
    UInt32 targets = channels.targetMask;
    for (int target = kVertexCompVertex; target < kVertexCompCount; ++target)
    {
        const int source = channels.channels[target];
        // Targets whose source index is out of range or names an absent channel are removed, so
        // SetArray never reads channelData for them.
        if ((targets & (1u << target)) && (source < 0 || source >= kShaderChannelCount || (absent & (1u << source))))
            targets &= ~(1u << target);
    }

    // Units the device lacks get no array.
    const int lastTarget = kVertexCompTexCoord0 + UnitCount();
    targets &= (1u << lastTarget) - 1;
    UInt32 mask = GetClientArrayMask();
    for (int target = kVertexCompVertex; target < lastTarget; ++target)
    {
        // The target right after the normal is passed over here and gets no client array call.
        if (target == kVertexCompNormal + 1)
            continue;
        const UInt32 bit = 1u << target;
        const bool wanted = (targets & bit) != 0;
        const bool enabled = (mask & bit) != 0;
        // Arrays that are neither wanted nor on need no call at all.
        if (!wanted && !enabled)
            continue;
        if (target >= kVertexCompTexCoord0)
            gl.ClientActiveTexture(GL_TEXTURE0 + (target - kVertexCompTexCoord0));
        if (wanted)
        {
            if (!enabled)
                gl.EnableClientState(ArrayOf(target));
            const int source = channels.channels[target];
            SetArray(target, source, channelData[source], stride);
        }
        else
            gl.DisableClientState(ArrayOf(target));
    }
    // The mask now records exactly the requested, available targets; the generation pass below
    // adds its units.
    mask = targets;

    // Coordinate generation done by texture matrices: positions or normals as coordinates.
    const GfxDevice* device = GfxDeviceInstance();
    const UInt32 positionUnits = device ? device->GetPositionTexGenUnits() : 0;
    const UInt32 normalUnits = device ? device->GetNormalTexGenUnits() : 0;
    for (int unit = 0; unit < UnitCount(); ++unit)
    {
        const UInt32 unitBit = 1u << unit;
        int source = -1;
        // Position generation wins over normal generation on the same unit, and either needs its
        // channel both bound and present.
        if ((positionUnits & unitBit) && (channels.sourceMask & (1u << kShaderChannelVertex)) &&
            !(absent & (1u << kShaderChannelVertex)))
            source = kShaderChannelVertex;
        else if ((normalUnits & unitBit) && (channels.sourceMask & (1u << kShaderChannelNormal)) &&
                 !(absent & (1u << kShaderChannelNormal)))
            source = kShaderChannelNormal;
        if (source < 0)
            continue;
        const int target = kVertexCompTexCoord0 + unit;
        gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        if (!(mask & (1u << target)))
            gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        // This overrides any pointer set for the unit's coordinate target in the loop above,
        // feeding three floats per vertex from the chosen channel.
        gl.TexCoordPointer(3, GL_FLOAT, stride, channelData[source]);
        mask |= 1u << target;
    }
    SetClientArrayMask(mask);
}

int GetTextureUnitCountGLES()
{
    const int count = GetGraphicsCaps().maxTexUnits;
    // The caps value is clamped to 0..8: 3 stays 3, 12 gives 8, -1 gives 0.
    return count < 0 ? 0 : (count < 8 ? count : 8);
}

UInt32 GetVertexArraySetupCount()
{
    return s_SetupCount;
}

// out must hold 6 * quadCount indices; indices are 16-bit, so vertex numbers past 65535 wrap.
void FillQuadIndices(UInt16* out, int quadCount)
{
    for (int k = 0; k < quadCount; ++k)
    {
        const UInt16 v = static_cast<UInt16>(k * 4);
        // Each quad v..v+3 becomes triangles (v+1, v+2, v) and (v+2, v+3, v); the second quad
        // gives 5, 6, 4, 6, 7, 4.
        out[0] = v + 1;
        out[1] = v + 2;
        out[2] = v;
        out[3] = v + 2;
        out[4] = v + 3;
        out[5] = v;
        out += 6;
    }
}

UInt64 GetDrawTicks()
{
    // Nanoseconds of the steady clock since its own epoch: only differences between two readings
    // mean anything.
    return static_cast<UInt64>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
