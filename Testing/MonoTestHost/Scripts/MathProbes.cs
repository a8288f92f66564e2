using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using VezudEngine;

namespace VezudTests
{
    // The bits of four floats, so that inputs and results cross as bit patterns.
    [StructLayout(LayoutKind.Explicit)]
    struct Bits
    {
        [FieldOffset(0)] public float f;
        [FieldOffset(0)] public int i;
    }

    // Runs one case of the native math table: the inputs and results are float bit patterns (ints and
    // booleans as themselves; a thrown IndexOutOfRangeException as the one result -1).
    public static class MathProbe
    {
        static int[] s_In;
        static List<int> s_Out;

        static float F(int index) { Bits b = new Bits(); b.i = s_In[index]; return b.f; }
        static int I(int index) { return s_In[index]; }
        static Vector2 V2(int at) { return new Vector2(F(at), F(at + 1)); }
        static Vector3 V3(int at) { return new Vector3(F(at), F(at + 1), F(at + 2)); }
        static Vector4 V4(int at) { return new Vector4(F(at), F(at + 1), F(at + 2), F(at + 3)); }
        static Quaternion Q(int at) { return new Quaternion(F(at), F(at + 1), F(at + 2), F(at + 3)); }
        static Color C(int at) { return new Color(F(at), F(at + 1), F(at + 2), F(at + 3)); }
        static Rect R(int at) { return new Rect(F(at), F(at + 1), F(at + 2), F(at + 3)); }
        static Bounds B(int at) { Bounds b = new Bounds(); b.center = V3(at); b.extents = V3(at + 3); return b; }

        static Matrix4x4 M(int at)
        {
            Matrix4x4 m = new Matrix4x4();
            for (int i = 0; i < 16; ++i)
                m[i] = F(at + i);
            return m;
        }

        static void Put(float value) { Bits b = new Bits(); b.f = value; s_Out.Add(b.i); }
        static void Put(int value) { s_Out.Add(value); }
        static void Put(bool value) { s_Out.Add(value ? 1 : 0); }
        static void Put(Vector2 v) { Put(v.x); Put(v.y); }
        static void Put(Vector3 v) { Put(v.x); Put(v.y); Put(v.z); }
        static void Put(Vector4 v) { Put(v.x); Put(v.y); Put(v.z); Put(v.w); }
        static void Put(Quaternion q) { Put(q.x); Put(q.y); Put(q.z); Put(q.w); }
        static void Put(Color c) { Put(c.r); Put(c.g); Put(c.b); Put(c.a); }
        static void Put(Rect r) { Put(r.x); Put(r.y); Put(r.width); Put(r.height); }
        static void Put(Bounds b) { Put(b.center); Put(b.extents); }
        static void Put(Matrix4x4 m) { for (int i = 0; i < 16; ++i) Put(m[i]); }

        public static int[] Run(string op, int[] input)
        {
            s_In = input;
            s_Out = new List<int>();
            try
            {
                Dispatch(op);
            }
            catch (IndexOutOfRangeException)
            {
                s_Out.Clear();
                s_Out.Add(-1);
            }
            return s_Out.ToArray();
        }

        // The raw-form math calls in a loop that also allocates, each result checked against the first round's,
        // while another thread forces collections. Returns "" or the first round that differed.
        public static string RepeatUnderCollections(int rounds)
        {
            Quaternion euler = Quaternion.Euler(30F, 60F, 90F);
            Quaternion slerp = Quaternion.Slerp(euler, Quaternion.identity, 0.25F);
            Matrix4x4 inverse = Matrix4x4.TRS(Vector3.one, euler, Vector3.one).inverse;
            Vector3 turned = Vector3.RotateTowards(Vector3.right, Vector3.forward, 0.5F, 1F);
            object kept = null;
            for (int round = 0; round < rounds; ++round)
            {
                kept = new float[64];
                if (!Quaternion.Euler(30F, 60F, 90F).Equals(euler) || !Quaternion.Slerp(euler, Quaternion.identity, 0.25F).Equals(slerp) ||
                    !Matrix4x4.TRS(Vector3.one, euler, Vector3.one).inverse.Equals(inverse) ||
                    !Vector3.RotateTowards(Vector3.right, Vector3.forward, 0.5F, 1F).Equals(turned) || !Mathf.IsPowerOfTwo(64))
                    return "round " + round + " differed";
            }
            return kept != null ? "" : "nothing allocated";
        }

        static void Dispatch(string op)
        {
            float velocity;
            switch (op)
            {
                case "Mathf.Sin": Put(Mathf.Sin(F(0))); break;
                case "Mathf.Atan2": Put(Mathf.Atan2(F(0), F(1))); break;
                case "Mathf.Sqrt": Put(Mathf.Sqrt(F(0))); break;
                case "Mathf.Pow": Put(Mathf.Pow(F(0), F(1))); break;
                case "Mathf.Log": Put(Mathf.Log(F(0), F(1))); break;
                case "Mathf.Round": Put(Mathf.Round(F(0))); break;
                case "Mathf.RoundToInt": Put(Mathf.RoundToInt(F(0))); break;
                case "Mathf.CeilToInt": Put(Mathf.CeilToInt(F(0))); break;
                case "Mathf.Sign": Put(Mathf.Sign(F(0))); break;
                case "Mathf.Clamp": Put(Mathf.Clamp(F(0), F(1), F(2))); break;
                case "Mathf.Clamp01": Put(Mathf.Clamp01(F(0))); break;
                case "Mathf.Lerp": Put(Mathf.Lerp(F(0), F(1), F(2))); break;
                case "Mathf.LerpAngle": Put(Mathf.LerpAngle(F(0), F(1), F(2))); break;
                case "Mathf.SmoothStep": Put(Mathf.SmoothStep(F(0), F(1), F(2))); break;
                case "Mathf.Approximately": Put(Mathf.Approximately(F(0), F(1))); break;
                case "Mathf.SmoothDamp":
                    velocity = F(2);
                    Put(Mathf.SmoothDamp(F(0), F(1), ref velocity, F(3), F(4), F(5)));
                    Put(velocity);
                    break;
                case "Mathf.SmoothDampAngle":
                    velocity = F(2);
                    Put(Mathf.SmoothDampAngle(F(0), F(1), ref velocity, F(3), F(4), F(5)));
                    Put(velocity);
                    break;
                case "Mathf.Repeat": Put(Mathf.Repeat(F(0), F(1))); break;
                case "Mathf.PingPong": Put(Mathf.PingPong(F(0), F(1))); break;
                case "Mathf.InverseLerp": Put(Mathf.InverseLerp(F(0), F(1), F(2))); break;
                case "Mathf.DeltaAngle": Put(Mathf.DeltaAngle(F(0), F(1))); break;
                case "Mathf.IsPowerOfTwo": Put(Mathf.IsPowerOfTwo(I(0))); break;

                case "Vector2.normalized": Put(V2(0).normalized); break;
                case "Vector2.==": Put(V2(0) == V2(2)); Put(V2(0) != V2(2)); break;
                case "Vector2.GetHashCode": Put(V2(0).GetHashCode()); break;
                case "Vector3.Normalize": Put(Vector3.Normalize(V3(0))); break;
                case "Vector3.Normalize()": { Vector3 v = V3(0); v.Normalize(); Put(v); Put(V3(0).normalized); break; }
                case "Vector3.magnitude": Put(V3(0).magnitude); Put(V3(0).sqrMagnitude); break;
                case "Vector3.Distance": Put(Vector3.Distance(V3(0), V3(3))); break;
                case "Vector3.Cross": Put(Vector3.Cross(V3(0), V3(3))); break;
                case "Vector3.Dot": Put(Vector3.Dot(V3(0), V3(3))); break;
                case "Vector3.Lerp": Put(Vector3.Lerp(V3(0), V3(3), F(6))); break;
                case "Vector3.Min": Put(Vector3.Min(V3(0), V3(3))); Put(Vector3.Max(V3(0), V3(3))); break;
                case "Vector3.==": Put(V3(0) == V3(3)); Put(V3(0) != V3(3)); break;
                case "Vector3.Equals": Put(V3(0).Equals(V3(3))); break;
                case "Vector3.GetHashCode": Put(V3(0).GetHashCode()); break;
                case "Vector3.get_Item": Put(V3(0)[I(3)]); break;
                case "Vector3.set_Item": { Vector3 v = V3(0); v[I(3)] = F(4); Put(v); break; }
                case "Vector3.RotateTowards": Put(Vector3.RotateTowards(V3(0), V3(3), F(6), F(7))); break;
                case "Vector3.OrthoNormalize": { Vector3 a = V3(0), b = V3(3); Vector3.OrthoNormalize(ref a, ref b); Put(a); Put(b); break; }
                case "Vector4.!=": Put(V4(0) != V4(4)); break;
                case "Vector4.GetHashCode": Put(V4(0).GetHashCode()); break;

                case "Quaternion.*": Put(Q(0) * Q(4)); break;
                case "Quaternion.*Vector3": Put(Q(0) * V3(4)); break;
                case "Quaternion.Dot": Put(Quaternion.Dot(Q(0), Q(4))); break;
                case "Quaternion.Angle": Put(Quaternion.Angle(Q(0), Q(4))); break;
                case "Quaternion.!=": Put(Q(0) != Q(4)); break;
                case "Quaternion.Equals": Put(Q(0).Equals(Q(4))); break;
                case "Quaternion.GetHashCode": Put(Q(0).GetHashCode()); break;
                case "Quaternion.AngleAxis": Put(Quaternion.AngleAxis(F(0), V3(1))); break;
                case "Quaternion.Euler": Put(Quaternion.Euler(F(0), F(1), F(2))); break;
                case "Quaternion.eulerAngles": Put(Q(0).eulerAngles); break;
                case "Quaternion.Slerp": Put(Quaternion.Slerp(Q(0), Q(4), F(8))); break;
                case "Quaternion.Lerp": Put(Quaternion.Lerp(Q(0), Q(4), F(8))); break;
                case "Quaternion.LookRotation": Put(Quaternion.LookRotation(V3(0), V3(3))); break;
                case "Quaternion.FromToRotation": Put(Quaternion.FromToRotation(V3(0), V3(3))); break;
                case "Quaternion.Inverse": Put(Quaternion.Inverse(Q(0))); break;

                case "Matrix4x4.MultiplyPoint": Put(M(0).MultiplyPoint(V3(16))); break;
                case "Matrix4x4.MultiplyPoint3x4": Put(M(0).MultiplyPoint3x4(V3(16))); break;
                case "Matrix4x4.MultiplyVector": Put(M(0).MultiplyVector(V3(16))); break;
                case "Matrix4x4.*": Put(M(0) * M(16)); break;
                case "Matrix4x4.*Vector4": Put(M(0) * V4(16)); break;
                case "Matrix4x4.Inverse": Put(Matrix4x4.Inverse(M(0))); break;
                case "Matrix4x4.Transpose": Put(M(0).transpose); break;
                case "Matrix4x4.TRS": Put(Matrix4x4.TRS(V3(0), Q(3), V3(7))); break;
                case "Matrix4x4.get_Item": Put(M(0)[I(16)]); break;
                case "Matrix4x4.get_Item2": Put(M(0)[I(16), I(17)]); break;
                case "Matrix4x4.GetHashCode": Put(M(0).GetHashCode()); break;

                case "Plane.ctor": { Plane p = new Plane(V3(0), V3(3)); Put(p.normal); Put(p.distance); Put(p.GetDistanceToPoint(V3(6))); break; }
                case "Plane.Raycast":
                {
                    float enter;
                    Plane p = new Plane(V3(0), F(3));
                    bool hit = p.Raycast(new Ray(V3(4), V3(7)), out enter);
                    Put(hit);
                    Put(enter);
                    break;
                }
                case "Ray.GetPoint": { Ray r = new Ray(V3(0), V3(3)); Put(r.direction); Put(r.GetPoint(F(6))); break; }

                case "Bounds.ctor": { Bounds b = new Bounds(V3(0), V3(3)); Put(b); Put(b.min); Put(b.max); Put(b.size); break; }
                case "Bounds.SetMinMax": { Bounds b = B(0); b.SetMinMax(V3(6), V3(9)); Put(b); break; }
                case "Bounds.set_min": { Bounds b = B(0); b.min = V3(6); Put(b); break; }
                case "Bounds.Encapsulate": { Bounds b = B(0); b.Encapsulate(V3(6)); Put(b); break; }
                case "Bounds.EncapsulateBounds": { Bounds b = B(0); b.Encapsulate(B(6)); Put(b); break; }
                case "Bounds.Intersects": Put(B(0).Intersects(B(6))); break;
                case "Bounds.GetHashCode": Put(B(0).GetHashCode()); break;

                case "Color.Lerp": Put(Color.Lerp(C(0), C(4), F(8))); break;
                case "Color.!=": Put(C(0) != C(4)); Put(C(0).Equals(C(4))); break;
                case "Color.GetHashCode": Put(C(0).GetHashCode()); break;
                case "Color.get_Item": Put(C(0)[I(4)]); break;
                case "Color32.op_Implicit": { Color32 c = C(0); Put(c.r); Put(c.g); Put(c.b); Put(c.a); break; }

                case "Rect.set_xMin": { Rect r = R(0); r.xMin = F(4); Put(r); Put(r.xMax); break; }
                case "Rect.set_yMin": { Rect r = R(0); r.yMin = F(4); Put(r); Put(r.yMax); break; }
                case "Rect.set_xMax": { Rect r = R(0); r.xMax = F(4); r.yMax = F(5); Put(r); break; }
                case "Rect.MinMaxRect": Put(Rect.MinMaxRect(F(0), F(1), F(2), F(3))); break;
                case "Rect.Contains": Put(R(0).Contains(V2(4))); break;
                case "Rect.GetHashCode": Put(R(0).GetHashCode()); break;
                case "Rect.Equals": Put(R(0).Equals(R(4))); Put(R(0) != R(4)); break;
                case "RectOffset.Add":
                {
                    RectOffset o = new RectOffset();
                    o.left = I(4); o.right = I(5); o.top = I(6); o.bottom = I(7);
                    Put(o.Add(R(0))); Put(o.Remove(R(0))); Put(o.horizontal); Put(o.vertical);
                    break;
                }
                default: throw new ArgumentException("no math case " + op);
            }
        }
    }
}
