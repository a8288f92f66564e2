using System;
using System.Reflection;
using VezudEngine;

namespace VezudTests
{
    // Calls every member of the math value types once, checking what the arithmetic table does not: text forms,
    // boxing, named values, the style notification and the exceptions. Returns "" or what differed.
    public static class ValueTypeProbe
    {
        static string s_Result;

        static void Check(bool condition, string what)
        {
            if (!condition)
                s_Result += what + "; ";
        }

        static bool Throws<T>(Action call) where T : Exception
        {
            try
            {
                call();
            }
            catch (T)
            {
                return true;
            }
            return false;
        }

        static bool Near(float a, float b) { return Mathf.Abs(a - b) < 0.0001F; }
        static bool Near(Vector3 a, Vector3 b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }

        public static string CallEveryMember()
        {
            s_Result = "";
            Scalars();
            Vectors();
            Rotations();
            Matrices();
            PlanesAndRays();
            BoundsAndColours();
            Rects();
            return s_Result;
        }

        static void Scalars()
        {
            float velocity = 0F;
            float sum = Mathf.Sin(0F) + Mathf.Cos(0F) + Mathf.Tan(0F) + Mathf.Asin(0F) +
                        Mathf.Acos(1F) + Mathf.Atan(0F) + Mathf.Atan2(0F, 1F) + Mathf.Sqrt(4F) +
                        Mathf.Abs(-1F) + Mathf.Abs(-2) + Mathf.Min(1F, 2F) + Mathf.Min(3, 4) +
                        Mathf.Max(1F, 2F) + Mathf.Max(3, 4) + Mathf.Pow(2F, 3F) + Mathf.Exp(0F) +
                        Mathf.Log(8F, 2F) + Mathf.Log(1F) + Mathf.Log10(100F) + Mathf.Floor(1.5F) +
                        Mathf.Round(1.5F) + Mathf.CeilToInt(0.5F) + Mathf.FloorToInt(1.5F) +
                        Mathf.RoundToInt(0.5F) + Mathf.Sign(-3F) + Mathf.Clamp(5F, 0F, 1F) +
                        Mathf.Clamp(5, 0, 1) + Mathf.Clamp01(-1F) + Mathf.Lerp(0F, 10F, 0.5F) +
                        Mathf.LerpAngle(0F, 90F, 0.5F) + Mathf.SmoothStep(0F, 1F, 0.5F) +
                        Mathf.SmoothDamp(0F, 1F, ref velocity, 0.1F, Mathf.Infinity, 0.02F) +
                        Mathf.SmoothDampAngle(0F, 1F, ref velocity, 0.1F, Mathf.Infinity, 0.02F) +
                        Mathf.Repeat(5F, 3F) + Mathf.PingPong(4F, 3F) + Mathf.InverseLerp(0F, 10F, 5F) +
                        Mathf.DeltaAngle(10F, 350F);
            Check(!float.IsNaN(sum), "Mathf sum " + sum);
            // The frame's delta time: the same step as passing it.
            float frameVelocity = 0F, passedVelocity = 0F;
            Check(Mathf.SmoothDamp(0F, 1F, ref frameVelocity, 0.1F) ==
                      Mathf.SmoothDamp(0F, 1F, ref passedVelocity, 0.1F, Mathf.Infinity, Time.deltaTime) &&
                  frameVelocity == passedVelocity, "SmoothDamp over the frame's time");
            Check(Mathf.SmoothDampAngle(350F, 10F, ref frameVelocity, 0.1F) ==
                      Mathf.SmoothDampAngle(350F, 10F, ref passedVelocity, 0.1F, Mathf.Infinity, Time.deltaTime),
                  "SmoothDampAngle over the frame's time");
            Check(Mathf.IsPowerOfTwo(1) && Mathf.IsPowerOfTwo(0) && !Mathf.IsPowerOfTwo(6), "IsPowerOfTwo");
            Check(Mathf.Approximately(1F, 1F), "Approximately");
            Check(Mathf.Deg2Rad == 0.017453292F && Mathf.Rad2Deg == 57.29578F &&
                  float.IsPositiveInfinity(Mathf.Infinity), "Mathf constants");
        }

        static void Vectors()
        {
            Vector2 a = new Vector2(3F, 4F);
            Vector2 n = a.normalized;
            a.Normalize();
            Check(a.Equals(n) && n.Equals((object)new Vector2(0.6F, 0.8F)), "Vector2 normalise");
            Check(Vector2.zero == new Vector2(0F, 0F) && Vector2.one != Vector2.zero, "Vector2 constants");
            Vector2 b = Vector2.Lerp(Vector2.zero, Vector2.one, 0.5F) + Vector2.Scale(Vector2.one, Vector2.one) - -Vector2.one * 2F / 2F;
            b = 2F * b;
            Check(b == new Vector2(5F, 5F), "Vector2 arithmetic " + b);
            Check(Vector2.Dot(Vector2.one, Vector2.one) == 2F && new Vector2(3F, 4F).magnitude == 5F &&
                  new Vector2(3F, 4F).sqrMagnitude == 25F && Vector2.SqrMagnitude(new Vector2(3F, 4F)) == 25F &&
                  Vector2.Distance(Vector2.zero, new Vector2(3F, 4F)) == 5F, "Vector2 lengths");
            Vector3 fromTwo = new Vector2(1F, 2F);
            Vector2 fromThree = new Vector3(1F, 2F, 3F);
            Check(fromTwo.z == 0F && fromThree.y == 2F, "Vector2 conversions");
            Check(Vector2.one.GetHashCode() == Vector2.one.GetHashCode() && Vector2.one.ToString() == "(1.0, 1.0)", "Vector2 text " + Vector2.one);

            Vector3 v = new Vector3(1F, 2F);
            Check(v.z == 0F && Vector3.zero.x == 0F && Vector3.one.y == 1F && Vector3.forward.z == 1F && Vector3.back.z == -1F &&
                  Vector3.up.y == 1F && Vector3.down.y == -1F && Vector3.left.x == -1F && Vector3.right.x == 1F, "Vector3 constants");
            Vector3 c = Vector3.Lerp(Vector3.zero, Vector3.one, 2F) + Vector3.Scale(Vector3.one, Vector3.one) - -Vector3.one * 2F / 2F;
            c = 2F * c;
            Check(c == new Vector3(6F, 6F, 6F), "Vector3 arithmetic " + c);
            Check(Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward, "Cross");
            Vector3 w = new Vector3(0F, 0F, 5F);
            Vector3 wn = w.normalized;
            w.Normalize();
            Check(w == wn && Vector3.Normalize(new Vector3(0F, 0F, 5F)) == Vector3.forward, "Vector3 normalise");
            Check(Vector3.Dot(Vector3.one, Vector3.one) == 3F && Vector3.Distance(Vector3.zero, new Vector3(0F, 3F, 4F)) == 5F &&
                  Vector3.Magnitude(new Vector3(0F, 3F, 4F)) == 5F && new Vector3(0F, 3F, 4F).magnitude == 5F &&
                  Vector3.SqrMagnitude(new Vector3(0F, 3F, 4F)) == 25F && new Vector3(0F, 3F, 4F).sqrMagnitude == 25F, "Vector3 lengths");
            Check(Vector3.Min(new Vector3(1F, 5F, -2F), new Vector3(3F, 0F, -1F)) == new Vector3(1F, 0F, -2F) &&
                  Vector3.Max(new Vector3(1F, 5F, -2F), new Vector3(3F, 0F, -1F)) == new Vector3(3F, 5F, -1F), "Min Max");
            Vector3 turned = Vector3.RotateTowards(Vector3.right, Vector3.forward, 10F, 0F);
            Check(Near(turned, Vector3.forward), "RotateTowards " + turned);
            Vector3 normal = new Vector3(0F, 2F, 0F), tangent = new Vector3(1F, 1F, 0F);
            Vector3.OrthoNormalize(ref normal, ref tangent);
            Check(normal == Vector3.up && tangent == Vector3.right, "OrthoNormalize " + normal + " " + tangent);
            v[2] = 5F;
            Check(v[0] == 1F && v[1] == 2F && v[2] == 5F, "Vector3 indexer");
            Check(Throws<IndexOutOfRangeException>(() => { float unused = v[3]; }) && Throws<IndexOutOfRangeException>(() => v[-1] = 0F), "Vector3 indexer range");
            Check(!Vector3.one.Equals(null) && !Vector3.one.Equals(new Vector4(1F, 1F, 1F, 0F)) && Vector3.one.Equals(Vector3.one), "Vector3 Equals");
            Check(Vector3.one.GetHashCode() == new Vector3(1F, 1F, 1F).GetHashCode() && Vector3.one.ToString() == "(1.0, 1.0, 1.0)", "Vector3 text");

            Vector4 q = new Vector4(1F, 2F);
            Check(q.z == 0F && q.w == 0F && Vector4.zero.x == 0F, "Vector4 constructors");
            Check(Vector4.Dot(new Vector4(1F, 2F, 3F, 4F), Vector4.zero) == 0F && Vector4.SqrMagnitude(new Vector4(1F, 1F, 1F, 1F)) == 4F, "Vector4 dot");
            Check(new Vector4(1F, 1F, 1F, 1F) - new Vector4(1F, 1F, 1F, 1F) * 1F == Vector4.zero && new Vector4(1F, 0F, 0F, 0F) != Vector4.zero, "Vector4 arithmetic");
            Vector4 fromVector3 = Vector3.one;
            Vector3 toVector3 = new Vector4(1F, 2F, 3F, 4F);
            Check(fromVector3.w == 0F && toVector3.z == 3F, "Vector4 conversions");
            Check(Vector4.zero.Equals(Vector4.zero) && !Vector4.zero.Equals(Vector3.zero) && Vector4.zero.GetHashCode() == 0 &&
                  Vector4.zero.ToString() == "(0.0, 0.0, 0.0, 0.0)", "Vector4 text");
        }

        static void Rotations()
        {
            Quaternion identity = Quaternion.identity;
            Quaternion q = Quaternion.Euler(0F, 90F, 0F);
            Check(Near(q.eulerAngles, new Vector3(0F, 90F, 0F)), "Euler round trip " + q.eulerAngles);
            Check(Quaternion.Euler(new Vector3(0F, 90F, 0F)).Equals(q), "Euler of a vector");
            Check(new Quaternion(0F, 0F, 0F, 1F).Equals(identity) && identity * Vector3.one == Vector3.one && (q * identity).Equals(q), "identity");
            Check(Mathf.Abs(Quaternion.Angle(q, identity) - 90F) < 0.001F && Quaternion.Angle(identity, identity) == 0F, "Angle");
            Check(Near(Quaternion.Dot(identity, identity), 1F), "Dot");
            Check(!(Quaternion.AngleAxis(90F, Vector3.up) != q), "AngleAxis");
            Check(!(Quaternion.FromToRotation(Vector3.forward, Vector3.right) != q), "FromToRotation");
            Check(!(Quaternion.LookRotation(Vector3.right) != q) && !(Quaternion.LookRotation(Vector3.right, Vector3.up) != q), "LookRotation");
            Check(!(Quaternion.Slerp(identity, q, 2F) != q) && !(Quaternion.Lerp(identity, q, -1F) != identity), "interpolation");
            Check(Quaternion.Inverse(new Quaternion(1F, 2F, 3F, 4F)).Equals(new Quaternion(-1F, -2F, -3F, 4F)), "Inverse");
            Check(identity == Quaternion.identity && identity.GetHashCode() == Quaternion.identity.GetHashCode() && !identity.Equals(Vector4.zero) &&
                  identity.ToString() == "(0.0, 0.0, 0.0, 1.0)", "Quaternion text " + identity);
        }

        static void Matrices()
        {
            Matrix4x4 m = Matrix4x4.identity;
            Check(m[3, 3] == 1F && m[15] == 1F && m[0, 1] == 0F, "identity elements");
            m[1, 3] = 2F;
            m[14] = 3F;
            Check(m.m13 == 2F && m.m23 == 3F, "setters");
            Check(Throws<IndexOutOfRangeException>(() => { float unused = m[16]; }) && Throws<IndexOutOfRangeException>(() => m[-1] = 0F) &&
                  Throws<IndexOutOfRangeException>(() => { float unused = m[0, 4]; }), "matrix indexer range");
            Check(m.MultiplyPoint(Vector3.zero) == new Vector3(0F, 2F, 3F) && m.MultiplyPoint3x4(Vector3.one) == new Vector3(1F, 3F, 4F) &&
                  m.MultiplyVector(Vector3.one) == Vector3.one, "point transforms");
            Matrix4x4 trs = Matrix4x4.TRS(new Vector3(1F, 2F, 3F), Quaternion.identity, new Vector3(2F, 2F, 2F));
            Matrix4x4 set = new Matrix4x4();
            set.SetTRS(new Vector3(1F, 2F, 3F), Quaternion.identity, new Vector3(2F, 2F, 2F));
            Check(trs.Equals(set) && trs.GetHashCode() == set.GetHashCode() && !trs.Equals(Vector4.zero), "TRS");
            Check((trs * trs.inverse).Equals(Matrix4x4.identity) && (Matrix4x4.Inverse(trs) * trs).Equals(Matrix4x4.identity), "inverse");
            Check(trs.transpose.Equals(Matrix4x4.Transpose(trs)) && trs.transpose.m30 == 1F, "transpose");
            Vector4 column = trs.GetColumn(3);
            Check(column.x == 1F && column.w == 1F && trs * new Vector4(0F, 0F, 0F, 1F) == column, "columns");
            set.SetColumn(0, new Vector4(5F, 6F, 7F, 8F));
            set.SetRow(3, new Vector4(0F, 0F, 0F, 9F));
            Check(set.m10 == 6F && set.m30 == 0F && set.m33 == 9F, "SetColumn SetRow");
            Check(Matrix4x4.identity.ToString().StartsWith("1.00000\t0.00000"), "Matrix text");
        }

        static void PlanesAndRays()
        {
            Plane p = new Plane(Vector3.up * 2F, new Vector3(0F, 3F, 0F));
            Check(p.normal == Vector3.up && p.distance == -6F, "Plane from a point");
            p = new Plane(Vector3.up, 0F);
            p.SetNormalAndPosition(Vector3.up, new Vector3(0F, 3F, 0F));
            Check(p.distance == -3F && p.GetDistanceToPoint(new Vector3(0F, 5F, 0F)) == 2F, "SetNormalAndPosition");
            p.normal = Vector3.up * 2F;
            p.distance = 1F;
            Check(p.normal == Vector3.up * 2F && p.distance == 1F, "Plane setters keep the values");
            Ray ray = new Ray(new Vector3(0F, 5F, 0F), new Vector3(0F, -5F, 0F));
            float enter;
            p = new Plane(Vector3.up, new Vector3(0F, 3F, 0F));
            Check(p.Raycast(ray, out enter) && enter == 2F, "Raycast " + enter);
            Check(ray.origin.y == 5F && ray.direction == Vector3.down && ray.GetPoint(2F) == new Vector3(0F, 3F, 0F), "Ray");
            Check(ray.ToString() == "Origin: (0.0, 5.0, 0.0), Dir: (0.0, -1.0, 0.0)", "Ray text " + ray);
        }

        static void BoundsAndColours()
        {
            Bounds b = new Bounds(Vector3.zero, new Vector3(2F, 4F, 6F));
            Check(b.extents == new Vector3(1F, 2F, 3F) && b.size == new Vector3(2F, 4F, 6F) && b.min == -b.extents && b.max == b.extents, "Bounds");
            b.center = Vector3.one;
            b.extents = Vector3.one;
            b.min = Vector3.zero;
            b.max = new Vector3(4F, 4F, 4F);
            b.SetMinMax(b.min, b.max);
            b.Encapsulate(new Vector3(5F, 0F, 0F));
            b.Encapsulate(new Bounds(new Vector3(0F, -1F, 0F), Vector3.one));
            Check(b.min == new Vector3(-0.5F, -1.5F, -0.5F) && b.max == new Vector3(5F, 4F, 4F), "Encapsulate " + b);
            Check(b.Intersects(new Bounds(new Vector3(6F, 0F, 0F), new Vector3(2F, 2F, 2F))) &&
                  !b.Intersects(new Bounds(new Vector3(6.5F, 0F, 0F), new Vector3(2F, 2F, 2F))), "touching boxes intersect");
            Check(!b.Equals(Vector3.zero) && b.Equals(b) && b.GetHashCode() == b.GetHashCode() &&
                  b.ToString() == "Center: (2.3, 1.3, 1.8), Extents: (2.8, 2.8, 2.3)", "Bounds text " + b);

            Color c = new Color(0.5F, 0.5F, 0.5F);
            Check(c.a == 1F && Color.gray.Equals(Color.grey) && Color.grey.Equals(c), "grey");
            Check(Color.red.r == 1F && Color.green.g == 1F && Color.blue.b == 1F && Color.white.g == 1F && Color.black.r == 0F &&
                  Color.yellow.g == 0.92156863F && Color.cyan.b == 1F && Color.magenta.r == 1F, "named colours");
            Color sum = 2F * ((Color.red + Color.blue) * Color.white * 0.5F) / 1F;
            Check(sum.Equals(new Color(1F, 0F, 1F, 2F)) && !(Color.Lerp(Color.black, Color.white, 2F) != Color.white), "colour arithmetic");
            Check(c[0] == 0.5F && c[3] == 1F && Throws<IndexOutOfRangeException>(() => { float unused = c[4]; }), "colour indexer");
            Vector4 asVector = c;
            Check(asVector.w == 1F && c.GetHashCode() == asVector.GetHashCode() && !c.Equals(asVector), "colour vector");
            Check(Color.red.ToString() == "RGBA(1.000, 0.000, 0.000, 1.000)", "Color text " + Color.red);
            Color32 bytes = new Color(1.2F, -0.3F, 0.5F, float.NaN);
            Check(bytes.r == 255 && bytes.g == 0 && bytes.b == 127 && bytes.a == 0, "Color32 " + bytes);
            Check(new Color32(1, 2, 3, 4).ToString() == "RGBA(1, 2, 3, 4)", "Color32 text");
        }

        static void Rects()
        {
            Rect r = new Rect(0F, 0F, 10F, 10F);
            Rect copy = new Rect(r);
            Check(copy.Equals(r) && !(copy != r) && !r.Equals(null) && !r.Equals(Vector4.zero), "Rect copy");
            r.xMin = 2F;
            Check(r.x == 2F && r.width == 8F && r.xMax == 10F, "xMin");
            r.xMax = 4F;
            r.yMin = 1F;
            r.yMax = 5F;
            Check(r.width == 2F && r.y == 1F && r.height == 4F && r.yMin == 1F && r.xMin == 2F && r.yMax == 5F, "edges");
            r.x = 1F;
            r.y = 2F;
            r.width = 3F;
            r.height = 4F;
            Check(r.Contains(new Vector2(1F, 2F)) && !r.Contains(new Vector2(4F, 2F)), "Contains");
            Check(Rect.MinMaxRect(5F, 5F, 1F, 1F).width == -4F, "MinMaxRect");
            Check(r.GetHashCode() == new Rect(1F, 2F, 3F, 4F).GetHashCode() && r.ToString() == "(left:1.00, top:2.00, width:3.00, height:4.00)",
                  "Rect text " + r);
            Check(r == new Rect(1F, 2F, 3F, 4F), "Rect ==");

            RectOffset free = new RectOffset();
            free.left = 1;
            free.right = 2;
            free.top = 3;
            free.bottom = 4;
            Check(free.left == 1 && free.right == 2 && free.top == 3 && free.bottom == 4 && free.horizontal == 3 && free.vertical == 7, "RectOffset");
            Check(free.Add(new Rect(0F, 0F, 10F, 10F)) == new Rect(-1F, -3F, 13F, 17F) &&
                  free.Remove(new Rect(0F, 0F, 10F, 10F)) == new Rect(1F, 3F, 7F, 3F), "Add Remove");
            Check(free.ToString() == "RectOffset (l:1 r:2 t:3 b:4)", "RectOffset text " + free);

            // An offset that belongs to a style re-applies it on every change, CopyFrom too: the engine's record
            // measures an image-only style as its padding.
            GUIStyle style = new GUIStyle();
            style.imagePosition = ImagePosition.ImageOnly;
            ConstructorInfo owned = typeof(RectOffset).GetConstructor(BindingFlags.NonPublic | BindingFlags.Instance, null,
                                                                      new Type[] { typeof(GUIStyle) }, null);
            RectOffset padding = (RectOffset)owned.Invoke(new object[] { style });
            typeof(GUIStyle).GetField("m_Padding", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(style, padding);
            padding.left = 5;
            Check(style.CalcSize(GUIContent.none).x == 5F, "setters re-apply the style " + style.CalcSize(GUIContent.none));
            padding.right = 6;
            Check(style.CalcSize(GUIContent.none).x == 11F, "every setter re-applies");
            padding.CopyFrom(free);
            Check(style.CalcSize(GUIContent.none) == new Vector2(3F, 7F) && padding.left == 1 && padding.bottom == 4,
                  "CopyFrom re-applies " + style.CalcSize(GUIContent.none));
            Check(Throws<NullReferenceException>(() => padding.CopyFrom(null)), "CopyFrom null");
        }
    }
}
