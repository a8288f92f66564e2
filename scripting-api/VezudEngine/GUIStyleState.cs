using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // One state of a style: its background and text colour. A state that belongs to a style re-applies it.
    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        [SerializeField]
        private Texture2D m_Background;
        [SerializeField]
        private Color m_TextColor;
        [NonSerialized]
        private GUIStyle m_SourceStyle;

        public GUIStyleState()
        {
            m_TextColor = new Color(0F, 0F, 0F, 1F);
        }

        internal GUIStyleState(GUIStyle sourceStyle) : this()
        {
            m_SourceStyle = sourceStyle;
        }

        public Texture2D background
        {
            get { return m_Background; }
            set
            {
                m_Background = value;
                Changed();
            }
        }

        public Color textColor
        {
            get { return m_TextColor; }
            set
            {
                m_TextColor = value;
                Changed();
            }
        }

        internal void CopyFrom(GUIStyleState other)
        {
            m_Background = other.m_Background;
            m_TextColor = other.m_TextColor;
            Changed();
        }

        private void Changed()
        {
            if (m_SourceStyle != null)
                m_SourceStyle.Apply();
        }
    }
}
