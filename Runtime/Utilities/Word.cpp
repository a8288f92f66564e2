/*
 * String helpers for printf-style formatting into std::string, ASCII case-insensitive comparison,
 * simple number parsing, prefix tests and packing version strings into ordered integers. VFormat
 * sizes its result to the full output, while VFormatString cuts output at its fixed buffer.
 */
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string VFormat(const char* format, va_list args)
{
    char buffer[512];
    va_list copy;
    // The first pass uses a copy, so args is still unconsumed for the second pass.
    va_copy(copy, args);
    int length = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    if (static_cast<size_t>(length) < sizeof(buffer))
        return std::string(buffer, length);
    // Output of 512 characters or more, say 600, is formatted again into a string of exactly that
    // length. vsnprintf's count excludes the terminator, hence size() + 1.
    std::string result(static_cast<size_t>(length), '\0');
    std::vsnprintf(result.data(), result.size() + 1, format, args);
    return result;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormat(format, args);
    va_end(args);
    return result;
}

std::string VFormatString(const char* format, va_list args)
{
    char buffer[10240];
    if (std::vsnprintf(buffer, sizeof(buffer), format, args) < 0)
        return std::string();
    return std::string(buffer);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormatString(format, args);
    va_end(args);
    return result;
}

SInt32 StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        SInt8 ca = static_cast<SInt8>(ToLower(*a));
        // Both bytes compare as signed, so 0xE9 is -23 and sorts before ASCII. At a shorter
        // string's end, its terminator differs from the longer string's next byte, which ends the
        // loop.
        SInt8 cb = static_cast<SInt8>(ToLower(*b));
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

SInt32 StringToInt(const char* text)
{
    // atol stops at the first non-digit, so "-42abc" gives -42.
    return static_cast<SInt32>(std::atol(text));
}

std::string IntToString(SInt32 value)
{
    return Format("%i", value);
}

float StringToFloatSimple(const char* text, SInt32* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
        value = value * 10.0 + (*p++ - '0');
    if (*p == '.')
    {
        ++p;
        double factor = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += (*p++ - '0') * factor;
            factor *= 0.1;
        }
    }
    if (consumed != nullptr)
        *consumed = static_cast<SInt32>(p - text);
    return static_cast<float>(negative ? -value : value);
}

bool BeginsWith(const char* text, const char* prefix)
{
    // An empty prefix compares zero characters, so it matches any text.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool BeginsWith(const std::string& text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return text.size() >= length && text.compare(0, length, prefix) == 0;
}

std::string ConcatStrings(const char* a, const char* b)
{
    return std::string(a) + b;
}

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int DigitValue(char c)
{
    return IsDigit(c) ? c - '0' : 0;
}

UInt32 ReleaseType(char letter)
{
    switch (letter)
    {
    case 'd':
    case 'D':
        return 1;
    case 'a':
    case 'A':
        return 2;
    case 'b':
    case 'B':
        return 3;
    case 'f':
    case 'F':
    case 'r':
    case 'R':
        return 4;
    default:
        return 0;
    }
}
} // namespace

SInt32 VersionStringToNumber(const char* version)
{
    if (version == nullptr || *version == '\0')
        return 0;
    const char* p = version;
    // The major takes one or two digits; minor and fix take one each. A non-digit where a digit is
    // expected counts as 0 and is still consumed.
    int major = DigitValue(*p++);
    if (IsDigit(*p))
        major = major * 10 + DigitValue(*p++);
    int minor = 0;
    int fix = 0;
    int build = 0;
    char type = 'r';
    bool ended = *p == '\0';
    if (!ended && *p == '.')
    {
        ++p;
        ended = *p == '\0';
        if (!ended)
        {
            minor = DigitValue(*p++);
            ended = *p == '\0';
            if (!ended && *p == '.')
            {
                ++p;
                ended = *p == '\0';
                if (!ended)
                {
                    fix = DigitValue(*p++);
                    ended = *p == '\0';
                }
            }
        }
    }
    // Whatever character follows is the release letter, such as 'b' in "3.5b", followed by up to
    // three build digits. With no letter, the default 'r' ranks the version as a final release.
    if (!ended)
    {
        type = *p++;
        for (int i = 0; i < 3 && IsDigit(*p); ++i)
            build = build * 10 + DigitValue(*p++);
    }
    // Each decimal digit gets a nibble, and the release type gets three bits at 13. "3.5.2f2"
    // packs 0x0352 into the top half, 4 << 13 for 'f' and build 2, which is 0x03528002.
    UInt32 number = 0;
    number |= UInt32((major / 10) % 10) << 28;
    number |= UInt32(major % 10) << 24;
    number |= UInt32(minor % 10) << 20;
    number |= UInt32(fix % 10) << 16;
    number |= ReleaseType(type) << 13;
    number |= UInt32((build / 100) % 10) << 8;
    number |= UInt32((build / 10) % 10) << 4;
    number |= UInt32(build % 10);
    return static_cast<SInt32>(number);
}
