/*
 * Decodes UTF-8 into UTF-16 code units and checks UTF-8 well-formedness. TrailingBytes reads a
 * sequence's length from its lead byte, and IsLegalSequence vets the whole sequence before any
 * value is built, so DecodeUTF8Units and IsValidUTF8 reject the same inputs. DecodeUTF8Units moves
 * caller-owned source and target pointers and stops at the first sequence it cannot finish. The
 * two wrappers call it in lenient mode.
 */
#include "Runtime/Utilities/UTF8.h"

namespace
{
// Subtracted after the shift-and-add loop. For C3 A9 the loop yields (0xC3 << 6) + 0xA9 = 0x3169,
// and the two-byte entry 0x3080 leaves 0xE9.
const UInt32 kSequenceOffsets[4] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u};

int TrailingBytes(UInt8 lead)
{
    // Bytes below 0xC0 count as one-byte sequences, trailing bytes 0x80..0xBF included;
    // IsLegalSequence then rejects those as leads.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

bool IsLegalSequence(const UInt8* sequence, int length)
{
    if (length > 4)
        return false;
    const UInt8 lead = sequence[0];
    for (int i = length - 1; i >= 1; --i)
        if (sequence[i] < 0x80 || sequence[i] > 0xBF)
            return false;
    if (length >= 2)
    {
        const UInt8 second = sequence[1];
        // The second byte's range depends on the lead: E0 and F0 reject overlong forms, ED rejects
        // encoded surrogates, and F4 rejects values above U+10FFFF.
        switch (lead)
        {
        case 0xE0:
            if (second < 0xA0)
                return false;
            break;
        case 0xED:
            if (second > 0x9F)
                return false;
            break;
        case 0xF0:
            if (second < 0x90)
                return false;
            break;
        case 0xF4:
            if (second > 0x8F)
                return false;
            break;
        default:
            break;
        }
    }
    // Rejects stray trailing bytes and the overlong two-byte leads C0 and C1; leads above F4 would
    // exceed U+10FFFF.
    if (lead >= 0x80 && lead < 0xC2)
        return false;
    return lead <= 0xF4;
}
} // namespace

UTF8DecodeResult DecodeUTF8Units(const UInt8*& source, const UInt8* sourceEnd, UInt16*& target, UInt16* targetEnd,
                                 bool lenient)
{
    const UInt8* in = source;
    UInt16* out = target;
    UTF8DecodeResult result = kUTF8Converted;
    while (in < sourceEnd)
    {
        const int extra = TrailingBytes(*in);
        // The sequence needs extra + 1 bytes. This is checked before legality, so a truncated tail
        // reports exhaustion with in left at its lead; for example, 41 E2 82 stops after one byte.
        if (extra >= sourceEnd - in)
        {
            result = kUTF8SourceExhausted;
            break;
        }
        if (!IsLegalSequence(in, extra + 1))
        {
            result = kUTF8SourceIllegal;
            break;
        }
        const UInt8* start = in;
        UInt32 value = 0;
        for (int i = 0; i <= extra; ++i)
        {
            if (i != 0)
                value <<= 6;
            value += *in++;
        }
        value -= kSequenceOffsets[extra];

        if (value < 0x10000 && (value < 0xD800 || value > 0xDFFF))
        {
            // Each break resets in to the sequence start, so a caller can resume with a larger
            // target without losing input.
            if (out >= targetEnd)
            {
                in = start;
                result = kUTF8TargetExhausted;
                break;
            }
            *out++ = static_cast<UInt16>(value);
        }
        else if (value >= 0x10000 && value <= 0x10FFFF)
        {
            if (targetEnd - out < 2)
            {
                in = start;
                result = kUTF8TargetExhausted;
                break;
            }
            // Worked pair: F0 9F 98 80 gives 0x1F600. Minus 0x10000 that is 0xF600, whose high ten
            // bits 0x3D and low ten bits 0x200 make D83D DE00.
            value -= 0x10000;
            *out++ = static_cast<UInt16>(0xD800 + (value >> 10));
            *out++ = static_cast<UInt16>(0xDC00 + (value & 0x3FF));
        }
        else if (lenient && out < targetEnd)
        {
            *out++ = 0xFFFD;
        }
        else
        {
            in = start;
            result = lenient ? kUTF8TargetExhausted : kUTF8SourceIllegal;
            break;
        }
    }
    source = in;
    target = out;
    return result;
}

bool IsValidUTF8(const char* text, size_t length)
{
    const UInt8* in = reinterpret_cast<const UInt8*>(text);
    const UInt8* end = in + length;
    while (in < end)
    {
        const int extra = TrailingBytes(*in);
        if (extra >= end - in || !IsLegalSequence(in, extra + 1))
            return false;
        in += extra + 1;
    }
    return true;
}

bool UTF8BytesToUTF16(const char* bytes, int byteCount, UInt16* destination, int* unitCount)
{
    *unitCount = 0;
    if (byteCount <= 0)
        return byteCount == 0;
    const UInt8* source = reinterpret_cast<const UInt8*>(bytes);
    UInt16* target = destination;
    // No sequence yields more units than it has bytes (four bytes make one pair), so byteCount
    // units suffice.
    UTF8DecodeResult result = DecodeUTF8Units(source, source + byteCount, target, destination + byteCount, true);
    if (result != kUTF8Converted && result != kUTF8SourceExhausted)
        return false;
    *unitCount = static_cast<int>(target - destination);
    return true;
}

bool UTF8StringToUTF16(const std::string& text, UTF16String& units)
{
    // Sized to one unit per byte, the most the conversion writes, then shrunk to the count, which
    // is 0 on failure.
    units.resize(text.size());
    int count = 0;
    bool converted = UTF8BytesToUTF16(text.data(), static_cast<int>(text.size()), units.data(), &count);
    units.resize(count);
    return converted;
}
