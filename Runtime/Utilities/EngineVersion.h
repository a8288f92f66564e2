#pragma once

// The engine's version: the serialized files it writes and reads carry it, and start-up prints it.
inline constexpr const char* kEngineVersion = "3.5.2f2";
