#pragma once

#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/Types.h"

enum UTF8DecodeResult
{
    kUTF8Converted = 0,
    kUTF8SourceExhausted = 1, // the source ended inside a sequence; that sequence is not consumed
    kUTF8TargetExhausted = 2,
    kUTF8SourceIllegal = 3,
};

// Decodes UTF-8 into UTF-16 units with the standard's well-formedness rules. The positions reached are
// written back. Never reads at or past sourceEnd nor writes at or past targetEnd.
UTF8DecodeResult DecodeUTF8Units(const UInt8*& source, const UInt8* sourceEnd, UInt16*& target, UInt16* targetEnd,
                                 bool lenient);

// True when the bytes are well-formed UTF-8 by the same rules (no overlong forms, surrogates or values above
// U+10FFFF, no truncated last sequence).
bool IsValidUTF8(const char* text, size_t length);

// Lenient conversion into a destination of at least byteCount units. False with 0 units on an illegal
// sequence; a truncated last sequence is dropped.
bool UTF8BytesToUTF16(const char* bytes, int byteCount, UInt16* destination, int* unitCount);

typedef std::vector<UInt16, STLAllocator<UInt16, kMemUTF16String>> UTF16String;
bool UTF8StringToUTF16(const std::string& text, UTF16String& units);
