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
        public int after = 5;
    }
}
