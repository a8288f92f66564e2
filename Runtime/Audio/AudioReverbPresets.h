#pragma once

#include "Platform/Audio/Audio.h"

// The reverb presets shared by reverb filters and zones: 0 (off) to 26; 27 and above mean the user's values.
constexpr int kReverbPresetCount = 27;
constexpr int kReverbPresetUser = 27;

// The preset row; a number outside 0 to 26 gives row 0.
const Audio::ReverbProperties& GetReverbPreset(int preset);
