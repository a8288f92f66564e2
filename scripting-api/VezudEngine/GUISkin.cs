using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The styles of the GUI controls, a font and the text settings.
    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField]
        private Font m_Font;
        [SerializeField]
        private GUISettings m_Settings = new GUISettings();

        internal static GUISkin current;
        private static GUIStyle s_Error;

        public Font font { get { return m_Font; } }
        public GUISettings settings { get { return m_Settings; } }

        // The style returned for failed lookups.
        internal static GUIStyle error
        {
            get
            {
                if (s_Error == null)
                    s_Error = new GUIStyle();
                return s_Error;
            }
        }

        public GUIStyle FindStyle(string styleName)
        {
            return null;
        }

        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + name + "' " +
                             (Event.current != null ? Event.current.type.ToString() : "<called outside OnGUI>"));
            return error;
        }

        internal void MakeCurrent()
        {
            current = this;
            GUIStyle.SetDefaultFont(m_Font);
        }
    }
}
