namespace VezudEngine
{
    // The one layout entry that stands for a whole grid of buttons; all its sizing happens when it is made.
    internal sealed class GUIGridSizer : GUILayoutEntry
    {
        private int m_Count;
        private int m_XCount;
        private float m_MinButtonWidth = -1F;
        private float m_MaxButtonWidth = -1F;
        private float m_MinButtonHeight = -1F;
        private float m_MaxButtonHeight = -1F;

        private GUIGridSizer(GUIContent[] contents, int xCount, GUIStyle buttonStyle, GUILayoutOption[] options)
            : base(0F, 0F, 0F, 0F, GUIStyle.none)
        {
            m_Count = contents.Length;
            m_XCount = xCount;
            ApplyStyleSettings(buttonStyle);
            ApplyOptions(options);
            if (xCount == 0 || contents.Length == 0)
                return;

            float hSpace = Mathf.Max(buttonStyle.margin.left, buttonStyle.margin.right) * (m_XCount - 1);
            float vSpace = Mathf.Max(buttonStyle.margin.top, buttonStyle.margin.bottom) * (rows - 1);
            if (buttonStyle.fixedWidth != 0F)
                m_MinButtonWidth = m_MaxButtonWidth = buttonStyle.fixedWidth;
            if (buttonStyle.fixedHeight != 0F)
                m_MinButtonHeight = m_MaxButtonHeight = buttonStyle.fixedHeight;
            if (m_MinButtonWidth == -1F)
            {
                if (minWidth != 0F)
                    m_MinButtonWidth = (minWidth - hSpace) / m_XCount;
                if (maxWidth != 0F)
                    m_MaxButtonWidth = (maxWidth - hSpace) / m_XCount;
            }
            if (m_MinButtonHeight == -1F)
            {
                if (minHeight != 0F)
                    m_MinButtonHeight = (minHeight - vSpace) / rows;
                if (maxHeight != 0F)
                    m_MaxButtonHeight = (maxHeight - vSpace) / rows;
            }
            if (m_MinButtonHeight == -1F || m_MaxButtonHeight == -1F || m_MinButtonWidth == -1F ||
                m_MaxButtonWidth == -1F)
            {
                float w = 0F;
                float h = 0F;
                foreach (GUIContent content in contents)
                {
                    Vector2 size = buttonStyle.CalcSize(content);
                    w = Mathf.Max(w, size.x);
                    h = Mathf.Max(h, size.y);
                }
                if (m_MinButtonWidth == -1F)
                    m_MinButtonWidth = m_MaxButtonWidth != -1F ? Mathf.Min(w, m_MaxButtonWidth) : w;
                if (m_MaxButtonWidth == -1F)
                    m_MaxButtonWidth = m_MinButtonWidth != -1F ? Mathf.Max(w, m_MinButtonWidth) : w;
                if (m_MinButtonHeight == -1F)
                    m_MinButtonHeight = m_MaxButtonHeight != -1F ? Mathf.Min(h, m_MaxButtonHeight) : h;
                if (m_MaxButtonHeight == -1F)
                {
                    if (m_MinButtonHeight != -1F)
                        maxHeight = Mathf.Max(maxHeight, m_MinButtonHeight);
                    m_MaxButtonHeight = maxHeight;
                }
            }
            minWidth = m_MinButtonWidth * m_XCount + hSpace;
            maxWidth = m_MaxButtonWidth * m_XCount + hSpace;
            minHeight = m_MinButtonHeight * rows + vSpace;
            maxHeight = m_MaxButtonHeight * rows + vSpace;
        }

        public int rows
        {
            get { return m_Count / m_XCount + (m_Count % m_XCount != 0 ? 1 : 0); }
        }

        // The grid's rectangle: recorded in the layout event, read back in the others.
        public static Rect GetRect(GUIContent[] contents, int xCount, GUIStyle style, GUILayoutOption[] options)
        {
            switch (Event.current.type)
            {
            case EventType.Layout:
                GUILayoutUtility.current.topLevel.Add(new GUIGridSizer(contents, xCount, style, options));
                return new Rect(0F, 0F, 0F, 0F);
            case EventType.Used:
                return kDummyRect;
            default:
                return GUILayoutUtility.current.topLevel.GetNext().rect;
            }
        }
    }
}
