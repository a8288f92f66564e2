using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // x, y, width, height; no invariant (negative and NaN extents are kept). Every step is rounded to float.
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        private float m_XMin;
        private float m_YMin;
        private float m_Width;
        private float m_Height;

        public Rect(float left, float top, float width, float height)
        {
            m_XMin = left;
            m_YMin = top;
            m_Width = width;
            m_Height = height;
        }

        public Rect(Rect source)
        {
            m_XMin = source.m_XMin;
            m_YMin = source.m_YMin;
            m_Width = source.m_Width;
            m_Height = source.m_Height;
        }

        public static Rect MinMaxRect(float left, float top, float right, float bottom)
        {
            return new Rect(left, top, (float)(right - left), (float)(bottom - top));
        }

        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }

        public float xMin
        {
            get { return m_XMin; }
            set
            {
                float right = (float)(m_XMin + m_Width);
                m_XMin = value;
                m_Width = (float)(right - m_XMin);
            }
        }

        public float yMin
        {
            get { return m_YMin; }
            set
            {
                float bottom = (float)(m_YMin + m_Height);
                m_YMin = value;
                m_Height = (float)(bottom - m_YMin);
            }
        }

        public float xMax { get { return (float)(m_Width + m_XMin); } set { m_Width = (float)(value - m_XMin); } }
        public float yMax { get { return (float)(m_Height + m_YMin); } set { m_Height = (float)(value - m_YMin); } }

        // Half-open: the right and bottom edges are outside.
        public bool Contains(Vector2 point)
        {
            return point.x >= m_XMin && point.x < (float)(m_XMin + m_Width) && point.y >= m_YMin &&
                   point.y < (float)(m_YMin + m_Height);
        }

        public override int GetHashCode()
        {
            FloatBits bits = new FloatBits();
            bits.rect = this;
            return bits.i0 ^ (bits.i2 << 2) ^ (bits.i1 >> 2) ^ (bits.i3 >> 1);
        }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return m_XMin.Equals(r.m_XMin) && m_YMin.Equals(r.m_YMin) && m_Width.Equals(r.m_Width) &&
                   m_Height.Equals(r.m_Height);
        }

        public static bool operator !=(Rect lhs, Rect rhs)
        {
            return lhs.m_XMin != rhs.m_XMin || lhs.m_YMin != rhs.m_YMin || lhs.m_Width != rhs.m_Width ||
                   lhs.m_Height != rhs.m_Height;
        }

        // The language asks for the pair; the API's test is the inequality.
        public static bool operator ==(Rect lhs, Rect rhs) { return !(lhs != rhs); }

        public override string ToString()
        {
            return String.Format("(left:{0:F2}, top:{1:F2}, width:{2:F2}, height:{3:F2})",
                                 new object[] { m_XMin, m_YMin, m_Width, m_Height });
        }
    }
}
