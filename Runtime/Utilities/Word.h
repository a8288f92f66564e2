#pragma once

#include <cstdarg>
#include <string>

#include "Runtime/Utilities/Types.h"

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args);

// printf-style formatting into a fixed 10,240-byte buffer: longer output is cut to 10,239 characters.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatString(const char* format, va_list args);

// ASCII case conversion; every other byte is returned unchanged.
inline char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
inline char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Case-insensitive comparison: the difference of the first differing lower-cased bytes (as signed bytes).
SInt32 StrICmp(const char* a, const char* b);

SInt32 StringToInt(const char* text);
std::string IntToString(SInt32 value);

// Sign, digits and an optional fraction; no exponent. consumed (when given) receives the characters used.
float StringToFloatSimple(const char* text, SInt32* consumed = nullptr);

bool BeginsWith(const char* text, const char* prefix);
bool BeginsWith(const std::string& text, const char* prefix);

std::string ConcatStrings(const char* a, const char* b);

// "3.5.2f2" as one integer that orders versions by major, minor, fix, release type and build.
SInt32 VersionStringToNumber(const char* version);
