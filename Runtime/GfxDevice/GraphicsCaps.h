#pragma once

#include <string>

#include "Runtime/Utilities/Types.h"

enum
{
    kTexFormatCount = 41,
    kRTFormatCount = 11
};

// What the device can do, filled once at device creation. The rest of the engine asks this record, never GL.
// Tests may change fields to stand in for other hardware (a tile-based GPU, fewer texture units).
struct GraphicsCaps
{
    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string driverVersionString;
    std::string fixedFunctionVersionString;

    int rendererID = 0;
    int vendorID = 0;
    int capabilityLevel = 5;
    float videoMemoryMB = 16.0F;
    int maxLights = 8;
    int maxAnisoLevel = 1;
    int reservedLimits[2] = {1, 1}; // fixed by the device, read elsewhere
    int maxTexUnits = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxTexCoords = 1;

    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;

    // Fifteen feature flags this device fixes; their readers elsewhere give them their meaning.
    enum
    {
        kFeatureFlagCount = 15,
        // Fixed-function drawing (always, on this device).
        kFeatureFixedFunction = 0,
        // Blending this device's blend code cannot express (all off): colour factors on the source's colour or
        // destination's colour side, alpha factors or operations apart from the colour ones, blend equations.
        kFeatureBlendColorFactors = 1,
        kFeatureSeparateAlphaBlend = 2,
        kFeatureBlendEquation = 3
    };
    bool featureFlags[kFeatureFlagCount] = {true};

    bool supportsTextureFormat[kTexFormatCount] = {true, true, true, true, true, true, true,
                                                   true, true, true, true, true, true};
    bool supportsRenderTextureFormat[kRTFormatCount] = {false, false, false, false, false, false,
                                                        false, true,  false, true,  false};

    // The render-texture format high-dynamic-range cameras render into; 0 when the device has none (this one).
    int hdrRenderTextureFormat = 0;

    bool hasRenderToCubemap = false;
    bool has3DTexture = false;
    int npotRT = 0; // 0 none, 1 restricted, 2 full

    bool hasRenderToTextureReserved = false;
    bool hasRenderToTexture = false;
    bool reservedFlags[8] = {};
    bool hasVertexArrayObject = false;
    bool has24bitDepth = false;
    bool isPVRGPU = false;
    // Lightmaps in RGBM encoding (never on this device) and multisampled render targets (none here).
    bool hasRGBMLightmaps = false;
    bool hasMultiSample = false;
    bool reservedTail[8] = {};
};

GraphicsCaps& GetGraphicsCaps();

// The video-memory estimate in megabytes from the physical memory m: with p the next power of two at or above
// m, max(m / 16, min(p - m, p / 4)).
int EstimateVideoMemoryMB(int physicalMemoryMB);

// Whether the extension string holds name as one whole space-separated token. Reads the string once (through
// the device's GL table) and keeps it; a null string answers false and is read again next time.
bool HasGLExtension(const char* name);
// Forgets the kept extension string (a new context, or a test's table).
void ResetGLExtensionCache();
// The token search itself, on a given string.
bool FindGLExtension(const char* extensions, const char* name);
