using System;
using System.Collections.Generic;
using VezudEngine;

namespace VezudTests
{
    public enum Mood { Calm, Angry }
    public enum Tiny : byte { A, B, C }
    public enum Wide : short { X }

    [Serializable]
    public class Nested
    {
        public int level;
        public string label;
    }

    public class FieldBase : MonoBehaviour
    {
        public int baseValue;
    }

    // Every kind of field a script can store; Describe prints what it holds.
    public class FieldScript : FieldBase
    {
        public bool flag;
        public int count;
        public float speed;
        public double precise;
        public string title;
        public Vector3 position;
        public Mood mood;
        public Tiny tiny;
        public Texture texture;
        public Nested nested;
        public int[] numbers;
        public byte[] bytes;
        public string[] names;
        public List<float> weights;
        public Nested[] children;
        [SerializeField] int hidden;
        int ignored;
        public static int shared;
        public readonly int fixedValue = 3;
        [NonSerialized] public int transientValue;
        public short skippedShort;
        public object skippedObject;

        public void Fill(Texture reference)
        {
            baseValue = 7; flag = true; count = -12; speed = 2.5f; precise = 0.125; title = "héllo";
            position = new Vector3(1, 2, 3); mood = Mood.Angry; tiny = Tiny.C; texture = reference;
            nested = new Nested(); nested.level = 4; nested.label = "deep";
            numbers = new int[] { 1, 2, 3 }; bytes = new byte[] { 9, 8, 7, 6, 5 }; names = new string[] { "a", null, "c" };
            weights = new List<float>(4); weights.Add(0.5f); weights.Add(1.5f);
            children = new Nested[] { new Nested(), null };
            children[0].level = 11; children[0].label = "kid";
            hidden = 42; ignored = 99; transientValue = 5; skippedShort = 6;
        }

        static string Join<T>(IEnumerable<T> items)
        {
            if (items == null) return "null";
            var parts = new List<string>();
            foreach (T item in items) parts.Add(item == null ? "null" : item.ToString());
            return "[" + string.Join(",", parts.ToArray()) + "]";
        }

        public string Describe()
        {
            var kids = new List<string>();
            if (children != null)
                foreach (Nested n in children) kids.Add(n == null ? "null" : n.level + ":" + n.label);
            return string.Format(System.Globalization.CultureInfo.InvariantCulture,
                "{0} {1} {2} {3} {4} {5} ({6},{7},{8}) {9} {10} {11} {12}:{13} {14} {15} {16} {17} {18}/{19} [{20}] {21} {22} {23}",
                baseValue, flag, count, speed, precise, title, position.x, position.y, position.z, mood, tiny,
                texture == null ? "none" : "texture", nested == null ? -1 : nested.level, nested == null ? "" : nested.label,
                Join(numbers), Join(bytes), Join(names), Join(weights), weights == null ? -1 : weights.Count,
                weights == null ? -1 : weights.Capacity, string.Join(",", kids.ToArray()), hidden, ignored, transientValue);
        }
    }

    public class BadEnumScript : MonoBehaviour
    {
        public Wide wide;
        public List<Wide> wideList;
        public Wide[] wideArray;
        public int after = 5;
    }

    // A matrix as a field, an array and a list; element (row, column) holds 10 * row + column.
    public class MatrixScript : MonoBehaviour
    {
        public Matrix4x4 single;
        public Matrix4x4[] matrices;
        public List<Matrix4x4> matrixList;

        static Matrix4x4 Make(float offset)
        {
            var m = new Matrix4x4();
            m.m00 = offset + 0; m.m01 = offset + 1; m.m02 = offset + 2; m.m03 = offset + 3;
            m.m10 = offset + 10; m.m11 = offset + 11; m.m12 = offset + 12; m.m13 = offset + 13;
            m.m20 = offset + 20; m.m21 = offset + 21; m.m22 = offset + 22; m.m23 = offset + 23;
            m.m30 = offset + 30; m.m31 = offset + 31; m.m32 = offset + 32; m.m33 = offset + 33;
            return m;
        }

        public void Fill()
        {
            single = Make(0);
            matrices = new Matrix4x4[] { Make(100), Make(200) };
            matrixList = new List<Matrix4x4>();
            matrixList.Add(Make(300));
        }

        static string Rows(Matrix4x4 m)
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture,
                "{0},{1},{2},{3};{4},{5},{6},{7};{8},{9},{10},{11};{12},{13},{14},{15}",
                m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13,
                m.m20, m.m21, m.m22, m.m23, m.m30, m.m31, m.m32, m.m33);
        }

        public string Describe()
        {
            var parts = new List<string>();
            parts.Add(Rows(single));
            if (matrices != null) foreach (Matrix4x4 m in matrices) parts.Add(Rows(m));
            if (matrixList != null) foreach (Matrix4x4 m in matrixList) parts.Add(Rows(m));
            return string.Join(" ", parts.ToArray());
        }
    }

    [Serializable]
    public class Node
    {
        public int value;
        public Node[] kids;
        public int after;
    }

    // Enumeration and reference arrays, and a chain of nested arrays deeper than the serializer follows.
    public class ArrayKindsScript : MonoBehaviour
    {
        public Tiny[] tinies;
        public Mood[] moods;
        public Texture[] textures;
        public Node[] chain;
        public int after;

        public void Fill(Texture reference)
        {
            tinies = new Tiny[] { Tiny.C, Tiny.A };
            moods = new Mood[] { Mood.Angry, Mood.Calm, Mood.Angry };
            textures = new Texture[] { reference, null };
            Node[] level = null;
            for (int i = 9; i >= 0; --i)
            {
                var node = new Node();
                node.value = i; node.after = 100 + i; node.kids = level;
                level = new Node[] { node };
            }
            chain = level;
            after = 5;
        }

        static string Join<T>(T[] items)
        {
            if (items == null) return "null";
            var parts = new List<string>();
            foreach (T item in items) parts.Add(item == null ? "null" : item.ToString());
            return "[" + string.Join(",", parts.ToArray()) + "]";
        }

        public string Describe()
        {
            var nodes = new List<string>();
            for (Node[] level = chain; level != null && level.Length > 0; level = level[0].kids)
                nodes.Add(level[0].value + ":" + level[0].after);
            string references = textures == null ? "null" : textures.Length.ToString();
            if (textures != null)
                foreach (Texture t in textures) references += t == null ? " none" : " texture";
            return Join(tinies) + " " + Join(moods) + " " + references + " " + string.Join(" ", nodes.ToArray()) +
                " " + after;
        }
    }

    [Serializable]
    public class StyleOffset
    {
        public int left = 1;
        public int right = 2;
    }

    // Stands for a GUI style in the serializer tests: Apply counts the times its fields were applied.
    [Serializable]
    public sealed class StyleRecord
    {
        public string name;
        public int size;
        public StyleOffset margin = new StyleOffset();
        public int tail = 5;
        public IntPtr handle;
        [NonSerialized] public int applied;

        void Apply() { applied++; }

        public static StyleRecord Make(string name, int size)
        {
            var style = new StyleRecord();
            style.name = name; style.size = size; style.margin.left = size + 1; style.margin.right = size + 2;
            style.tail = size * 10; style.handle = new IntPtr(77);
            return style;
        }

        public override string ToString()
        {
            return name + ":" + size + ":" + margin.left + "," + margin.right + ":" + tail + ":" + applied;
        }
    }

    [Serializable]
    public class StyleNode
    {
        public StyleRecord style;
        public StyleNode[] next;
    }

    // Styles as a field, an array (with a null element) and down a chain of nodes past the nesting limit.
    public class StyleScript : MonoBehaviour
    {
        public StyleRecord main;
        public StyleRecord[] custom;
        public StyleNode chain;

        public void Fill()
        {
            main = StyleRecord.Make("main", 3);
            custom = new StyleRecord[] { StyleRecord.Make("a", 4), null };
            StyleNode[] below = null;
            for (int depth = 7; depth >= 1; --depth)
            {
                var node = new StyleNode();
                node.style = StyleRecord.Make("s" + (depth + 1), depth + 1);
                node.next = below;
                below = new StyleNode[] { node };
            }
            chain = below[0];
        }

        public string Describe()
        {
            var parts = new List<string>();
            parts.Add(main == null ? "null" : main.ToString());
            if (custom != null) foreach (StyleRecord s in custom) parts.Add(s == null ? "null" : s.ToString());
            for (StyleNode node = chain; node != null; node = node.next != null && node.next.Length > 0 ? node.next[0] : null)
                parts.Add(node.style == null ? "null" : node.style.ToString());
            parts.Add(main == null ? "" : main.handle.ToInt32().ToString());
            return string.Join(" ", parts.ToArray());
        }
    }

    // A sheet of styles as an asset: the data builder fills the arrays element by element.
    public class StyleSheet : ScriptableObject
    {
        public StyleRecord main;
        public StyleRecord[] custom;
        public StyleNode[] nodes;
        public List<StyleRecord> listed;

        public string Describe()
        {
            var parts = new List<string>();
            parts.Add(main == null ? "null" : main.ToString());
            if (custom != null) foreach (StyleRecord s in custom) parts.Add(s == null ? "null" : s.ToString());
            if (listed != null) foreach (StyleRecord s in listed) parts.Add(s == null ? "null" : s.ToString());
            parts.Add("|");
            if (nodes != null) foreach (StyleNode n in nodes) Add(parts, n);
            return string.Join(" ", parts.ToArray());
        }

        static void Add(List<string> parts, StyleNode node)
        {
            parts.Add(node == null ? "null" : node.style == null ? "none" : node.style.ToString());
            if (node != null && node.next != null) foreach (StyleNode n in node.next) Add(parts, n);
        }
    }
}
