#pragma once

#include "External/shaderlab/Library/TextureBinding.h"
#include "Runtime/Utilities/Types.h"

// The combiner words of a texture stage, as its Combine statement spells them: scale in bits 24-31, the first
// argument in 16-23, the operation in 8-15, the second argument (or a third source) in 0-7. An argument is a
// source (previous, texture, constant, primary) with an alpha bit and a one-minus bit.
namespace ShaderLab
{
enum CombinerSource
{
    kCombinerPrevious = 0,
    kCombinerTexture = 1,
    kCombinerConstant = 2,
    kCombinerPrimary = 3
};

enum
{
    kCombinerAlphaBit = 4,
    kCombinerOneMinusBit = 8
};

enum CombinerOperation
{
    kCombinerReplace = 0, // the first argument alone
    kCombinerMultiply = 1,
    kCombinerAdd = 2,
    kCombinerAddSigned = 3, // first + second - 0.5
    kCombinerSubtract = 4,
    kCombinerDot3 = 6,
    kCombinerDot3RGBA = 7,
    kCombinerLerp = 0x80,              // | the factor argument: first and second interpolated by the factor's alpha
    kCombinerMultiplyAdd = 0xA0,       // | b: first * b + third
    kCombinerMultiplyAddSigned = 0xC0, // | b: first * b +- third
    kCombinerMultiplySubtract = 0xE0   // | b: first * b - third
};

inline int CombinerArgument(int source, bool alpha = false, bool oneMinus = false)
{
    return (source & 3) | (alpha ? kCombinerAlphaBit : 0) | (oneMinus ? kCombinerOneMinusBit : 0);
}

// scale 1, 2 ("Double") or 4 ("Quad").
inline UInt32 MakeCombiner(int scale, int first, int operation, int second = 0)
{
    return (UInt32(scale & 0xFF) << 24) | (UInt32(first & 0xFF) << 16) | (UInt32(operation & 0xFF) << 8) |
           UInt32(second & 0xFF);
}

// "first lerp (factor) second".
inline UInt32 MakeLerpCombiner(int scale, int first, int factor, int second)
{
    return MakeCombiner(scale, first, kCombinerLerp | (factor & 0x1F), second);
}

// "first * b + third" and its two siblings (kind: kCombinerMultiplyAdd, ...AddSigned, ...Subtract).
inline UInt32 MakeMultiplyAddCombiner(int scale, int first, int kind, int b, int third)
{
    return MakeCombiner(scale, first, kind | (b & 0x1F), third);
}

// "Combine X": colour and alpha both X.
inline void SetStageCombine(TextureBinding& stage, UInt32 combiner)
{
    stage.combColor = combiner;
    stage.combAlpha = combiner;
}

// "Combine X, Y": the alpha combiner takes alpha in its first argument and its low byte.
inline void SetStageCombine(TextureBinding& stage, UInt32 color, UInt32 alpha)
{
    stage.combColor = color;
    stage.combAlpha = alpha | 0x00040004u;
}
} // namespace ShaderLab
