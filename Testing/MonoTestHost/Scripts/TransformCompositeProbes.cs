using System.Collections.Generic;
using VezudEngine;

namespace VezudTests
{
    // The transform's composite members, one by name; each answers the world pose after it (position, rotation).
    public static class TransformCompositeProbe
    {
        static float[] Pose(Transform t)
        {
            Vector3 p = t.position;
            Quaternion q = t.rotation;
            return new float[] { p.x, p.y, p.z, q.x, q.y, q.z, q.w };
        }

        public static float[] Apply(Transform t, string operation, Transform other)
        {
            Vector3 v = new Vector3(1, 0, 0);
            switch (operation)
            {
                case "Translate": t.Translate(v); break;
                case "TranslateWorld": t.Translate(v, Space.World); break;
                case "TranslateSelector2": t.Translate(v, (Space)2); break;
                case "TranslateFloats": t.Translate(1, 0, 0, Space.Self); break;
                case "TranslateRelative": t.Translate(v, other); break;
                case "TranslateRelativeFloats": t.Translate(1, 0, 0, other); break;
                case "Rotate": t.Rotate(new Vector3(0, 90, 0)); break;
                case "RotateWorld": t.Rotate(0, 90, 0, Space.World); break;
                case "RotateSelector2": t.Rotate(new Vector3(0, 90, 0), (Space)2); break;
                case "RotateFloats": t.Rotate(0, 90, 0); break;
                case "RotateAxis": t.Rotate(new Vector3(0, 1, 0), 90); break;
                case "RotateAxisWorld": t.Rotate(new Vector3(0, 1, 0), 90, Space.World); break;
                case "RotateAroundZero": t.RotateAround(new Vector3(5, 0, 0), new Vector3(0, 1, 0), 0); break;
                case "RotateAround": t.RotateAround(new Vector3(0, 0, 0), new Vector3(0, 1, 0), 90); break;
                case "RotateAroundItself": t.RotateAround(t.position, new Vector3(0, 1, 0), 90); break;
                case "LookAt": t.LookAt(other); break;
                case "LookAtUp": t.LookAt(other, new Vector3(0, 1, 0)); break;
                case "SetEuler": t.eulerAngles = new Vector3(0, 90, 0); break;
                case "SetRight": t.right = new Vector3(0, 0, -1); break;
                case "SetUp": t.up = new Vector3(1, 0, 0); break;
                case "SetForward": t.forward = new Vector3(1, 0, 0); break;
            }
            return Pose(t);
        }

        // eulerAngles, right, up and forward.
        public static float[] Directions(Transform t)
        {
            List<float> list = new List<float>();
            foreach (Vector3 v in new Vector3[] { t.eulerAngles, t.right, t.up, t.forward })
            {
                list.Add(v.x);
                list.Add(v.y);
                list.Add(v.z);
            }
            return list.ToArray();
        }

        // The names of the children in enumeration order; a child added during the walk is still visited.
        public static string Children(Transform t, Transform late)
        {
            string names = "";
            foreach (Transform child in t)
            {
                names += child.name + ";";
                if ((object)late != null && late.parent != t)
                    late.parent = t;
            }
            TransformChildEnumerator e = (TransformChildEnumerator)t.GetEnumerator();
            while (e.MoveNext())
            {
            }
            e.Reset();
            return names + (e.MoveNext() == (t.childCount > 0));
        }
    }
}
