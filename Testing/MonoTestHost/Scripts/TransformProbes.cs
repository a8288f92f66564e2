using System;
using System.Collections.Generic;
using System.Reflection;
using VezudEngine;
using Random = VezudEngine.Random;

namespace VezudTests
{
    // Scripts reading and moving transforms; the native test builds the hierarchy and compares with the engine.
    public static class TransformProbe
    {
        static void Add(List<float> list, Vector3 v) { list.Add(v.x); list.Add(v.y); list.Add(v.z); }
        static void Add(List<float> list, Quaternion q) { list.Add(q.x); list.Add(q.y); list.Add(q.z); list.Add(q.w); }
        static void Add(List<float> list, Matrix4x4 m)
        {
            list.Add(m.m00); list.Add(m.m10); list.Add(m.m20); list.Add(m.m30);
            list.Add(m.m01); list.Add(m.m11); list.Add(m.m21); list.Add(m.m31);
            list.Add(m.m02); list.Add(m.m12); list.Add(m.m22); list.Add(m.m32);
            list.Add(m.m03); list.Add(m.m13); list.Add(m.m23); list.Add(m.m33);
        }

        // Every getter, in a fixed order the native test repeats.
        public static float[] Read(Transform t)
        {
            List<float> list = new List<float>();
            Add(list, t.position);
            Add(list, t.localPosition);
            Add(list, t.rotation);
            Add(list, t.localRotation);
            Add(list, t.localEulerAngles);
            Add(list, t.localScale);
            Add(list, t.lossyScale);
            Add(list, t.localToWorldMatrix);
            Add(list, t.worldToLocalMatrix);
            Add(list, t.TransformPoint(1, 2, 3));
            Add(list, t.InverseTransformPoint(new Vector3(1, 2, 3)));
            Add(list, t.TransformDirection(1, 2, 3));
            Add(list, t.InverseTransformDirection(new Vector3(1, 2, 3)));
            list.Add(t.childCount);
            list.Add(t.GetChildCount());
            return list.ToArray();
        }

        // One setter by name with (x, y, z, w).
        public static void Write(Transform t, string member, float x, float y, float z, float w)
        {
            Vector3 v = new Vector3(x, y, z);
            Quaternion q = new Quaternion(x, y, z, w);
            switch (member)
            {
                case "position": t.position = v; break;
                case "localPosition": t.localPosition = v; break;
                case "rotation": t.rotation = q; break;
                case "localRotation": t.localRotation = q; break;
                case "localEulerAngles": t.localEulerAngles = v; break;
                case "localScale": t.localScale = v; break;
                case "RotateAround":
                    typeof(Transform)
                        .GetMethod("RotateAroundInternal", BindingFlags.NonPublic | BindingFlags.Instance)
                        .Invoke(t, new object[] {v, w});
                    break;
                case "RotateAroundLocal": t.RotateAroundLocal(v, w); break;
                case "LookAt": t.LookAt(v); break;
                case "LookAtUp": t.LookAt(v, new Vector3(1, 0, 0)); break;
                default: throw new ArgumentException(member);
            }
        }

        static string Name(Transform t)
        {
            return t == null ? "null" : t.GetInstanceID().ToString();
        }

        static string Catch(Action call)
        {
            try
            {
                call();
            }
            catch (Exception e)
            {
                return e.GetType().Name + (e.Message.Length != 0 && !(e is NullReferenceException) ? ": " + e.Message : "");
            }
            return "none";
        }

        // The hierarchy calls on a root with children "a", "b" (which holds "c") and a loose transform; transforms
        // by instance ID.
        public static string Hierarchy(Transform root, Transform loose)
        {
            Transform b = root.GetChild(1);
            Transform c = root.Find("b/c");
            string result = Name(root.GetChild(0)) + " " + Name(b) + " " + Name(c) + " " + Name(root.Find("x")) + " " +
                            Name(root.FindChildByName("a")) + "|";
            result += Name(c.parent) + " " + Name(c.root) + " " + Name(root.parent) + " " + c.IsChildOf(root) + " " +
                      c.IsChildOf(c) + " " + root.IsChildOf(c) + "|";
            result += Catch(() => root.GetChild(root.childCount)) + "|" + Catch(() => root.GetChild(-1)) + "|" +
                      Catch(() => c.IsChildOf(null)) + "|";
            loose.parent = c;
            result += Name(loose.parent) + " " + c.childCount + " ";
            loose.parent = null;
            result += Name(loose.parent) + " " + c.childCount;
            return result;
        }

        public static void DetachChildren(Transform t)
        {
            t.DetachChildren();
        }

        // The raw-form pose calls in a loop that also allocates, each result checked against the first round's,
        // while another thread forces collections. Returns "" or the first round that differed.
        public static string RepeatUnderCollections(Transform t, int rounds)
        {
            Vector3 start = t.position;
            Quaternion rotation = t.rotation;
            t.position = start;
            t.rotation = rotation;
            Vector3 point = t.TransformPoint(1, 2, 3);
            Matrix4x4 matrix = t.localToWorldMatrix;
            object kept = null;
            for (int round = 0; round < rounds; ++round)
            {
                kept = new float[64];
                t.position = start;
                t.rotation = rotation;
                if (t.position != start || !t.TransformPoint(1, 2, 3).Equals(point) || !t.localToWorldMatrix.Equals(matrix) ||
                    Time.timeScale != 1 || Random.Range(2F, 2F) != 2F || t.childCount != 0)
                    return "round " + round + " differed";
            }
            return kept != null ? "" : "nothing allocated";
        }

        // Each kind of call on a transform that is gone raises the null reference.
        public static string OnDestroyed(Transform t)
        {
            return Catch(() => { Vector3 p = t.position; }) + " " + Catch(() => t.position = Vector3.zero) + " " +
                   Catch(() => t.TransformPoint(Vector3.zero)) + " " + Catch(() => { Transform p = t.parent; }) + " " +
                   Catch(() => t.GetChild(0)) + " " + Catch(() => { int n = t.childCount; });
        }
    }
}
