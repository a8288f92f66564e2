using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The bit patterns of up to four floats. The runtime's Single.GetHashCode folds -0 and the NaNs; the hash
    // codes of the value types read the stored bits through this union instead. A value type copied in keeps its
    // bits (a float passed through a register may not: a signalling NaN is quieted).
    [StructLayout(LayoutKind.Explicit)]
    internal struct FloatBits
    {
        [FieldOffset(0)] public float f0;
        [FieldOffset(0)] public Vector2 vector2;
        [FieldOffset(0)] public Vector3 vector3;
        [FieldOffset(0)] public Vector4 vector4;
        [FieldOffset(0)] public Quaternion quaternion;
        [FieldOffset(0)] public Rect rect;
        [FieldOffset(0)] public int i0;
        [FieldOffset(4)] public int i1;
        [FieldOffset(8)] public int i2;
        [FieldOffset(12)] public int i3;

        public static int Of(float value)
        {
            FloatBits bits = new FloatBits();
            bits.f0 = value;
            return bits.i0;
        }
    }
}
