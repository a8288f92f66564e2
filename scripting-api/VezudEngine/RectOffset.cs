using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // Four edge offsets; one that belongs to a style re-applies that style when it changes.
    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        [SerializeField]
        private int m_Left;
        [SerializeField]
        private int m_Right;
        [SerializeField]
        private int m_Top;
        [SerializeField]
        private int m_Bottom;
        [NonSerialized]
        private GUIStyle m_SourceStyle;

        public RectOffset()
        {
        }

        internal RectOffset(GUIStyle sourceStyle)
        {
            m_SourceStyle = sourceStyle;
        }

        public int left { get { return m_Left; } set { m_Left = value; Changed(); } }
        public int right { get { return m_Right; } set { m_Right = value; Changed(); } }
        public int top { get { return m_Top; } set { m_Top = value; Changed(); } }
        public int bottom { get { return m_Bottom; } set { m_Bottom = value; Changed(); } }
        public int horizontal { get { return unchecked(m_Left + m_Right); } }
        public int vertical { get { return unchecked(m_Top + m_Bottom); } }

        public Rect Add(Rect rect)
        {
            return new Rect((float)(rect.x - m_Left), (float)(rect.y - m_Top),
                            (float)((float)(rect.width + m_Left) + m_Right),
                            (float)((float)(rect.height + m_Top) + m_Bottom));
        }

        public Rect Remove(Rect rect)
        {
            return new Rect((float)(rect.x + m_Left), (float)(rect.y + m_Top),
                            (float)((float)(rect.width - m_Left) - m_Right),
                            (float)((float)(rect.height - m_Top) - m_Bottom));
        }

        public void CopyFrom(RectOffset other)
        {
            m_Left = other.m_Left;
            m_Right = other.m_Right;
            m_Top = other.m_Top;
            m_Bottom = other.m_Bottom;
            Changed();
        }

        public override string ToString()
        {
            return String.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", new object[] { m_Left, m_Right, m_Top, m_Bottom });
        }

        private void Changed()
        {
            if (m_SourceStyle != null)
                m_SourceStyle.Apply();
        }
    }
}
