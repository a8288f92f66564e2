using System;
using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // Single-precision math. Expressions are evaluated in double and rounded where they are stored: every local
    // assignment casts to float, since the runtime may keep float locals in double.
    public struct Mathf
    {
        public const float Deg2Rad = 0.017453292F;
        public const float Rad2Deg = 57.29578F;
        public const float Infinity = float.PositiveInfinity;

        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Tan(float f) { return (float)Math.Tan(f); }
        public static float Asin(float f) { return (float)Math.Asin(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Atan(float f) { return (float)Math.Atan(f); }
        public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }
        public static float Abs(float f) { return Math.Abs(f); }
        public static int Abs(int value) { return Math.Abs(value); }
        public static float Min(float a, float b) { return a < b ? a : b; }
        public static int Min(int a, int b) { return a < b ? a : b; }
        public static float Max(float a, float b) { return a > b ? a : b; }
        public static int Max(int a, int b) { return a > b ? a : b; }
        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }
        public static float Exp(float power) { return (float)Math.Exp(power); }
        public static float Log(float f, float p) { return (float)Math.Log(f, p); }
        public static float Log(float f) { return (float)Math.Log(f); }
        public static float Log10(float f) { return (float)Math.Log10(f); }
        public static float Floor(float f) { return (float)Math.Floor(f); }
        public static float Round(float f) { return (float)Math.Round(f); }
        public static int CeilToInt(float f) { return (int)Math.Ceiling(f); }
        public static int FloorToInt(float f) { return (int)Math.Floor(f); }
        public static int RoundToInt(float f) { return (int)Math.Round(f); }
        public static float Sign(float f) { return f >= 0F ? 1F : -1F; }

        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        public static float Clamp01(float value)
        {
            if (value < 0F)
                return 0F;
            if (value > 1F)
                return 1F;
            return value;
        }

        public static float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }

        public static float LerpAngle(float a, float b, float t)
        {
            float delta = Repeat(b - a, 360F);
            if (delta > 180F)
                delta = (float)(delta - 360F);
            return a + delta * Clamp01(t);
        }

        public static float SmoothStep(float from, float to, float t)
        {
            t = Clamp01(t);
            t = (float)(-2F * t * t * t + 3F * t * t);
            return to * t + from * (1F - t);
        }

        public static bool Approximately(float a, float b)
        {
            return Abs(b - a) < Max(0.000001F * Max(Abs(a), Abs(b)), 9.403955e-38F);
        }

        // No speed limit, over the frame's delta time.
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }

        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime,
                                       float maxSpeed, float deltaTime)
        {
            smoothTime = Max(0.0001F, smoothTime);
            float omega = (float)(2F / smoothTime);
            float x = (float)(omega * deltaTime);
            float exp = (float)(1F / (1F + x + 0.48F * x * x + 0.235F * x * x * x));
            float change = (float)(current - target);
            float originalTo = target;
            float maxChange = (float)(maxSpeed * smoothTime);
            change = Clamp(change, -maxChange, maxChange);
            target = (float)(current - change);
            float temp = (float)((currentVelocity + omega * change) * deltaTime);
            currentVelocity = (currentVelocity - omega * temp) * exp;
            float output = (float)(target + (change + temp) * exp);
            if (originalTo - current > 0F == output > originalTo)
            {
                output = originalTo;
                currentVelocity = (output - originalTo) / deltaTime;
            }
            return output;
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime,
                                            float maxSpeed, float deltaTime)
        {
            target = (float)(current + DeltaAngle(current, target));
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, deltaTime);
        }

        public static float Repeat(float t, float length) { return t - Floor(t / length) * length; }

        public static float PingPong(float t, float length)
        {
            t = Repeat(t, length * 2F);
            return length - Abs(t - length);
        }

        public static float InverseLerp(float from, float to, float value)
        {
            if (from < to)
            {
                if (value < from)
                    return 0F;
                if (value > to)
                    return 1F;
                return (value - from) / (to - from);
            }
            if (from > to)
            {
                if (value < to)
                    return 1F;
                if (value > from)
                    return 0F;
                return 1F - (value - to) / (from - to);
            }
            return 0F;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsPowerOfTwo(int value);

        public static float DeltaAngle(float current, float target)
        {
            float delta = Repeat(target - current, 360F);
            if (delta > 180F)
                delta = (float)(delta - 360F);
            return delta;
        }
    }
}
