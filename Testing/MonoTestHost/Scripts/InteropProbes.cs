using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using VezudEngine;

namespace VezudTests
{
    // Internal calls the test host registers: value-type results of each size class, booleans,
    // exceptions raised from native code, strings.
    public static class AbiProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector2 MakeVector2(float x);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 MakeVector3(float x);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Color MakeColor(float x);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Bounds MakeBounds(float x);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 MakeMatrix(float x);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 Scale(ref Vector3 value, float factor);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool Negate(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int RaiseVezud(int length);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int RaiseNull();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int RaiseRange();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ThrowNative();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ReleasedGuards();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string Echo(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int NativeInstanceID(VezudEngine.Object target);

        public static string CheckVector2() { Vector2 v = MakeVector2(1); return v.x == 1 && v.y == 2 ? "" : "Vector2 " + v.x + " " + v.y; }
        public static string CheckVector3() { Vector3 v = MakeVector3(1); return v.x == 1 && v.y == 2 && v.z == 3 ? "" : "Vector3 " + v.x + " " + v.y + " " + v.z; }
        public static string CheckColor() { Color c = MakeColor(1); return c.r == 1 && c.g == 2 && c.b == 3 && c.a == 4 ? "" : "Color " + c.r + " " + c.a; }
        public static string CheckBounds()
        {
            Bounds b = MakeBounds(1);
            return b.center.x == 1 && b.center.z == 3 && b.extents.x == 4 && b.extents.z == 6 ? "" : "Bounds " + b.center.x + " " + b.extents.z;
        }
        public static string CheckMatrix()
        {
            Matrix4x4 m = MakeMatrix(1);
            return m.m00 == 1 && m.m10 == 2 && m.m01 == 5 && m.m33 == 16 ? "" : "Matrix " + m.m00 + " " + m.m10 + " " + m.m01 + " " + m.m33;
        }
        public static string CheckByReference()
        {
            Vector3 v = new Vector3(1, 2, 3);
            Vector3 r = Scale(ref v, 2);
            return r.x == 2 && r.y == 4 && r.z == 6 && v.x == 1 ? "" : "Scale " + r.x + " " + r.z;
        }
        public static string CheckBoolean() { return Negate(true) == false && Negate(false) == true ? "" : "Negate"; }
    }

    // A class whose internal call has no native implementation, for the registration self-test.
    public static class UnboundProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int NotRegistered();
    }

    public static class EntryPointProbe
    {
        [DllImport("__Internal")] static extern int _deviceServicesGetBadgeCount();
        [DllImport("__Internal")] static extern bool _socialServiceIsServiceAvailable();
        [DllImport("__Internal")] static extern string _deviceServicesGetImageSize(string filePath);

        // Without the player's hooks: no badge, no service, no image outside the allowed folders.
        public static string CheckUnavailable()
        {
            string size = _deviceServicesGetImageSize("/etc/passwd");
            return _deviceServicesGetBadgeCount() == 0 && !_socialServiceIsServiceAvailable() && size == "0,0"
                       ? "" : "entry points answered " + size;
        }
    }
}

namespace VezudTests
{
    public static class WrapperProbe
    {
        // The native object's instance ID through the binding frame, or the exception's class name.
        public static string InstanceIDOf(VezudEngine.Object target)
        {
            try
            {
                return AbiProbe.NativeInstanceID(target).ToString();
            }
            catch (Exception e)
            {
                return e.GetType().FullName;
            }
        }

        public static string Echo(string text)
        {
            return AbiProbe.Echo(text);
        }

        public static System.Collections.Generic.List<int> MakeList()
        {
            return new System.Collections.Generic.List<int>();
        }
    }
}
