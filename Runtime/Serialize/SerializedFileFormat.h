#pragma once

#include <cstddef>

#include "Runtime/Utilities/Types.h"

// The layout facts of a serialized file that its reader and its writer share.

// The header: metadata size, file size, version and data offset as big-endian UInt32, then the metadata's byte
// order (0 little-endian, 1 big-endian) and three reserved bytes. Versions below 9 ignore the last two fields.
inline constexpr size_t kSerializedFileHeaderSize = 20;
inline constexpr size_t kSerializedFileHeaderByteOrderOffset = 16;

// The version this engine writes, and the newest it reads (it reads 0 and 2 onwards).
inline constexpr UInt32 kSerializedFileVersion = 9;

// The only build target a file may name (metadata of version 8 and later).
inline constexpr UInt32 kSerializedFileTargetPlatform = 9;

// Object data starts at multiples of this, measured on the absolute stream position.
inline constexpr size_t kSerializedFileObjectAlignment = 4;
