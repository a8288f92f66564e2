/*
 * Samples a gradient at a time in [0, 1] by walking the colour keys and the alpha keys separately,
 * blending the two keys of each set that bracket the time, and packs the result into bytes.
 */
#include "Runtime/Math/ColorGradient.h"

#include <algorithm>

namespace
{
float Fraction(float t0, float t1, float time)
{
    // The span is kept at 0.0001 or more, so two keys at the same time do not divide by zero.
    return Clamp01(time - t0) / std::max(t1 - t0, 0.0001F);
}
} // namespace

ColorRGBA ColorGradient::Evaluate(float time) const
{
    // The time on the keys' 16-bit scale, rounded: 0.5 becomes 32768.
    const UInt32 key = static_cast<UInt32>(0.5F + Clamp01(time) * 65535.0F);
    const int colorCount = std::min<int>(colorKeyCount, kMaxKeys);
    const int alphaCount = std::min<int>(alphaKeyCount, kMaxKeys);

    ColorRGBAf color(1.0F, 1.0F, 1.0F, 1.0F);
    for (int i = 0; i < colorCount; ++i)
    {
        if (key < colorTimes[i])
        {
            // Before the first key, p and i are both 0, so the key is blended with itself.
            const int p = std::max(i - 1, 0);
            const float f = Fraction(colorTimes[p] / 65535.0F, colorTimes[i] / 65535.0F, time);
            color = Lerp(ColorRGBAf::FromColorRGBA(keys[p]), ColorRGBAf::FromColorRGBA(keys[i]), f);
            break;
        }
        color = ColorRGBAf::FromColorRGBA(keys[i]);
    }

    float alpha = 1.0F;
    for (int i = 0; i < alphaCount; ++i)
    {
        if (key < alphaTimes[i])
        {
            const int p = std::max(i - 1, 0);
            const float f = Fraction(alphaTimes[p] / 65535.0F, alphaTimes[i] / 65535.0F, time);
            alpha = (1.0F - f) * keys[p].a / 255.0F + f * keys[i].a / 255.0F;
            break;
        }
        alpha = keys[i].a / 255.0F;
    }
    return ColorRGBAToColor32(ColorRGBAf(color.r, color.g, color.b, alpha));
}
