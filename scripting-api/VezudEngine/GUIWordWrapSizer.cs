namespace VezudEngine
{
    // A layout entry for word-wrapped content: its widths come from the text's shortest and longest lines, its
    // height from the wrapped text at the width it was given.
    internal sealed class GUIWordWrapSizer : GUILayoutEntry
    {
        private readonly GUIContent m_Content;
        private readonly float m_ForcedMinHeight;
        private readonly float m_ForcedMaxHeight;

        public GUIWordWrapSizer(GUIStyle style, GUIContent content, GUILayoutOption[] options)
            : base(0F, 0F, 0F, 0F, style)
        {
            m_Content = new GUIContent(content);
            ApplyOptions(options);
            m_ForcedMinHeight = minHeight;
            m_ForcedMaxHeight = maxHeight;
        }

        public override void CalcWidth()
        {
            if (minWidth != 0F && maxWidth != 0F)
                return;
            float min, max;
            style.CalcMinMaxWidth(m_Content, out min, out max);
            if (minWidth == 0F)
                minWidth = min;
            if (maxWidth == 0F)
                maxWidth = max;
        }

        public override void CalcHeight()
        {
            if (m_ForcedMinHeight != 0F && m_ForcedMaxHeight != 0F)
            {
                minHeight = m_ForcedMinHeight;
                maxHeight = m_ForcedMaxHeight;
                return;
            }
            float height = style.CalcHeight(m_Content, rect.width);
            minHeight = m_ForcedMinHeight != 0F ? m_ForcedMinHeight : height;
            maxHeight = m_ForcedMaxHeight != 0F ? m_ForcedMaxHeight : height;
        }
    }
}
