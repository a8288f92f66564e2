using System;
using System.Collections;
using System.Text;

namespace VezudEngine
{
    // A run of layout entries stacked vertically or side by side, with margins, padding, spacing and stretching.
    // The width pass measures before the horizontal placement, the height pass before the vertical one.
    internal class GUILayoutGroup : GUILayoutEntry
    {
        public ArrayList entries = new ArrayList();
        public bool isVertical = true;
        public bool resetCoords = false;
        public float spacing = 0F;
        public bool isWindow = false;
        public int windowID = -1;
        public int cursor = 0;
        protected int stretchableCountX;
        protected int stretchableCountY;
        protected bool userSpecifiedWidth = false;
        protected bool userSpecifiedHeight = false;
        protected float childMinWidth;
        protected float childMaxWidth;
        protected float childMinHeight;
        protected float childMaxHeight;
        private RectOffset m_Margin = new RectOffset();

        public GUILayoutGroup() : base(0F, 0F, 0F, 0F, GUIStyle.none)
        {
        }

        // The group's own margins: its style's at first, the children's outer margins once an unstyled group is
        // measured.
        public override RectOffset margin { get { return m_Margin; } }

        public override void ApplyOptions(GUILayoutOption[] options)
        {
            if (options == null)
                return;
            base.ApplyOptions(options);
            // A width option changes how the vertical margins are treated, a height option the horizontal ones.
            foreach (GUILayoutOption option in options)
            {
                switch (option.type)
                {
                case GUILayoutOption.Type.fixedWidth:
                case GUILayoutOption.Type.minWidth:
                case GUILayoutOption.Type.maxWidth:
                    userSpecifiedHeight = true;
                    break;
                case GUILayoutOption.Type.fixedHeight:
                case GUILayoutOption.Type.minHeight:
                case GUILayoutOption.Type.maxHeight:
                    userSpecifiedWidth = true;
                    break;
                case GUILayoutOption.Type.spacing:
                    spacing = (int)option.value;
                    break;
                }
            }
        }

        protected override void ApplyStyleSettings(GUIStyle style)
        {
            base.ApplyStyleSettings(style);
            RectOffset from = style.margin;
            m_Margin.left = from.left;
            m_Margin.right = from.right;
            m_Margin.top = from.top;
            m_Margin.bottom = from.bottom;
        }

        public void ResetCursor()
        {
            cursor = 0;
        }

        public GUILayoutEntry GetNext()
        {
            if (cursor < entries.Count)
            {
                GUILayoutEntry next = (GUILayoutEntry)entries[cursor];
                cursor++;
                return next;
            }
            throw new ArgumentException("Layout: a control asked for position " + cursor + " of a group of " +
                                        entries.Count + " entries in the " + Event.current.type +
                                        " event; the GUI code must make the same calls as in the layout event");
        }

        public void Add(GUILayoutEntry e)
        {
            entries.Add(e);
        }

        public override void CalcWidth()
        {
            if (entries.Count == 0)
            {
                maxWidth = minWidth = style.padding.horizontal;
                return;
            }
            GUIStyle space = GUILayoutUtility.spaceStyle;
            int leftMarginMin = 0;
            int rightMarginMin = 0;
            childMinWidth = 0F;
            childMaxWidth = 0F;
            stretchableCountX = 0;
            bool first = true;
            if (isVertical)
            {
                foreach (GUILayoutEntry e in entries)
                {
                    e.CalcWidth();
                    RectOffset m = e.margin;
                    if (e.style != space)
                    {
                        if (first)
                        {
                            leftMarginMin = m.left;
                            rightMarginMin = m.right;
                            first = false;
                        }
                        else
                        {
                            leftMarginMin = Mathf.Min(m.left, leftMarginMin);
                            rightMarginMin = Mathf.Min(m.right, rightMarginMin);
                        }
                        childMinWidth = Mathf.Max(e.minWidth + m.horizontal, childMinWidth);
                        childMaxWidth = Mathf.Max(e.maxWidth + m.horizontal, childMaxWidth);
                    }
                    stretchableCountX += e.stretchWidth;
                }
                childMinWidth -= leftMarginMin + rightMarginMin;
                childMaxWidth -= leftMarginMin + rightMarginMin;
            }
            else
            {
                int lastMargin = 0;
                foreach (GUILayoutEntry e in entries)
                {
                    e.CalcWidth();
                    RectOffset m = e.margin;
                    if (e.style != space)
                    {
                        int gap;
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                            gap = lastMargin > m.left ? lastMargin : m.left;
                        childMinWidth += e.minWidth + spacing + gap;
                        childMaxWidth += e.maxWidth + spacing + gap;
                        lastMargin = m.right;
                    }
                    else
                    {
                        childMinWidth += e.minWidth;
                        childMaxWidth += e.maxWidth;
                    }
                    stretchableCountX += e.stretchWidth;
                }
                childMinWidth -= spacing;
                childMaxWidth -= spacing;
                leftMarginMin = ((GUILayoutEntry)entries[0]).margin.left;
                rightMarginMin = lastMargin;
            }

            float leftPadding, rightPadding;
            if (style != GUIStyle.none || userSpecifiedWidth)
            {
                leftPadding = Mathf.Max(style.padding.left, leftMarginMin);
                rightPadding = Mathf.Max(style.padding.right, rightMarginMin);
            }
            else
            {
                // An unstyled group hands its children's outer margins to its parent.
                m_Margin.left = leftMarginMin;
                m_Margin.right = rightMarginMin;
                leftPadding = rightPadding = 0F;
            }
            minWidth = Mathf.Max(minWidth, childMinWidth + leftPadding + rightPadding);
            if (maxWidth == 0F)
            {
                stretchWidth += stretchableCountX + (style.stretchWidth ? 1 : 0);
                maxWidth = childMaxWidth + leftPadding + rightPadding;
            }
            else
                stretchWidth = 0;
            maxWidth = Mathf.Max(maxWidth, minWidth);
            if (style.fixedWidth != 0F)
            {
                maxWidth = minWidth = style.fixedWidth;
                stretchWidth = 0;
            }
        }

        public override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            if (resetCoords)
                x = 0F;
            RectOffset padding = style.padding;
            if (isVertical)
            {
                if (style != GUIStyle.none)
                {
                    foreach (GUILayoutEntry e in entries)
                    {
                        RectOffset m = e.margin;
                        float left = Mathf.Max(m.left, padding.left);
                        float childX = x + left;
                        float childWidth = width - Mathf.Max(m.right, padding.right) - left;
                        if (e.stretchWidth != 0)
                            e.SetHorizontal(childX, childWidth);
                        else
                            e.SetHorizontal(childX, Mathf.Clamp(childWidth, e.minWidth, e.maxWidth));
                    }
                }
                else
                {
                    // Take back the margins the width pass pushed outward.
                    float baseX = x - margin.left;
                    float baseWidth = width + margin.horizontal;
                    foreach (GUILayoutEntry e in entries)
                    {
                        RectOffset m = e.margin;
                        if (e.stretchWidth != 0)
                            e.SetHorizontal(baseX + m.left, baseWidth - m.horizontal);
                        else
                            e.SetHorizontal(baseX + m.left, Mathf.Clamp(baseWidth - m.horizontal, e.minWidth, e.maxWidth));
                    }
                }
                return;
            }

            if (style != GUIStyle.none)
            {
                float leftMar = padding.left;
                float rightMar = padding.right;
                if (entries.Count != 0)
                {
                    leftMar = Mathf.Max(leftMar, ((GUILayoutEntry)entries[0]).margin.left);
                    rightMar = Mathf.Max(rightMar, ((GUILayoutEntry)entries[entries.Count - 1]).margin.right);
                }
                x += leftMar;
                width -= rightMar + leftMar;
            }
            float toDistribute = width - spacing * (entries.Count - 1);
            float scale = 0F;
            if (childMinWidth != childMaxWidth)
                scale = Mathf.Clamp((toDistribute - childMinWidth) / (childMaxWidth - childMinWidth), 0F, 1F);
            float perStretch = 0F;
            if (toDistribute > childMaxWidth && stretchableCountX > 0)
                perStretch = (toDistribute - childMaxWidth) / stretchableCountX;
            GUIStyle space = GUILayoutUtility.spaceStyle;
            int lastMargin = 0;
            bool first = true;
            foreach (GUILayoutEntry e in entries)
            {
                float w = Mathf.Lerp(e.minWidth, e.maxWidth, scale) + perStretch * e.stretchWidth;
                if (e.style != space)
                {
                    RectOffset m = e.margin;
                    int lm = m.left;
                    if (first)
                    {
                        lm = 0;
                        first = false;
                    }
                    x += lastMargin > lm ? lastMargin : lm;
                    lastMargin = m.right;
                }
                e.SetHorizontal(Mathf.Round(x), Mathf.Round(w));
                x += w + spacing;
            }
        }

        public override void CalcHeight()
        {
            if (entries.Count == 0)
            {
                maxHeight = minHeight = style.padding.vertical;
                return;
            }
            GUIStyle space = GUILayoutUtility.spaceStyle;
            int topMarginMin = 0;
            int bottomMarginMin = 0;
            childMinHeight = 0F;
            childMaxHeight = 0F;
            stretchableCountY = 0;
            bool first = true;
            if (isVertical)
            {
                int lastMargin = 0;
                foreach (GUILayoutEntry e in entries)
                {
                    e.CalcHeight();
                    RectOffset m = e.margin;
                    if (e.style != space)
                    {
                        int gap;
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                            gap = lastMargin > m.top ? lastMargin : m.top;
                        childMinHeight += e.minHeight + spacing + gap;
                        childMaxHeight += e.maxHeight + spacing + gap;
                        lastMargin = m.bottom;
                    }
                    else
                    {
                        childMinHeight += e.minHeight;
                        childMaxHeight += e.maxHeight;
                    }
                    stretchableCountY += e.stretchHeight;
                }
                childMinHeight -= spacing;
                childMaxHeight -= spacing;
                topMarginMin = ((GUILayoutEntry)entries[0]).margin.top;
                bottomMarginMin = lastMargin;
            }
            else
            {
                // Side by side: the tallest child, without its margins.
                foreach (GUILayoutEntry e in entries)
                {
                    e.CalcHeight();
                    RectOffset m = e.margin;
                    if (e.style != space)
                    {
                        if (first)
                        {
                            topMarginMin = m.top;
                            bottomMarginMin = m.bottom;
                            first = false;
                        }
                        else
                        {
                            topMarginMin = Mathf.Min(m.top, topMarginMin);
                            bottomMarginMin = Mathf.Min(m.bottom, bottomMarginMin);
                        }
                        childMinHeight = Mathf.Max(e.minHeight, childMinHeight);
                        childMaxHeight = Mathf.Max(e.maxHeight, childMaxHeight);
                    }
                    stretchableCountY += e.stretchHeight;
                }
            }

            float topPadding, bottomPadding;
            if (style != GUIStyle.none || userSpecifiedHeight)
            {
                topPadding = Mathf.Max(style.padding.top, topMarginMin);
                bottomPadding = Mathf.Max(style.padding.bottom, bottomMarginMin);
            }
            else
            {
                m_Margin.top = topMarginMin;
                m_Margin.bottom = bottomMarginMin;
                topPadding = bottomPadding = 0F;
            }
            minHeight = Mathf.Max(minHeight, childMinHeight + topPadding + bottomPadding);
            if (maxHeight == 0F)
            {
                stretchHeight += stretchableCountY + (style.stretchHeight ? 1 : 0);
                maxHeight = childMaxHeight + topPadding + bottomPadding;
            }
            else
                stretchHeight = 0;
            maxHeight = Mathf.Max(maxHeight, minHeight);
            if (style.fixedHeight != 0F)
            {
                maxHeight = minHeight = style.fixedHeight;
                stretchHeight = 0;
            }
        }

        public override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            if (entries.Count == 0)
                return;
            if (resetCoords)
                y = 0F;
            RectOffset padding = style.padding;
            if (!isVertical)
            {
                if (style != GUIStyle.none)
                {
                    foreach (GUILayoutEntry e in entries)
                    {
                        RectOffset m = e.margin;
                        float top = Mathf.Max(m.top, padding.top);
                        float childY = y + top;
                        float childHeight = height - Mathf.Max(m.bottom, padding.bottom) - top;
                        if (e.stretchHeight != 0)
                            e.SetVertical(childY, childHeight);
                        else
                            e.SetVertical(childY, Mathf.Clamp(childHeight, e.minHeight, e.maxHeight));
                    }
                }
                else
                {
                    float baseY = y - margin.top;
                    float baseHeight = height + margin.vertical;
                    foreach (GUILayoutEntry e in entries)
                    {
                        RectOffset m = e.margin;
                        if (e.stretchHeight != 0)
                            e.SetVertical(baseY + m.top, baseHeight - m.vertical);
                        else
                            e.SetVertical(baseY + m.top, Mathf.Clamp(baseHeight - m.vertical, e.minHeight, e.maxHeight));
                    }
                }
                return;
            }

            if (style != GUIStyle.none)
            {
                float topMar = Mathf.Max(padding.top, ((GUILayoutEntry)entries[0]).margin.top);
                float bottomMar = Mathf.Max(padding.bottom, ((GUILayoutEntry)entries[entries.Count - 1]).margin.bottom);
                y += topMar;
                height -= bottomMar + topMar;
            }
            float toDistribute = height - spacing * (entries.Count - 1);
            float scale = 0F;
            if (childMinHeight != childMaxHeight)
                scale = Mathf.Clamp((toDistribute - childMinHeight) / (childMaxHeight - childMinHeight), 0F, 1F);
            float perStretch = 0F;
            if (toDistribute > childMaxHeight && stretchableCountY > 0)
                perStretch = (toDistribute - childMaxHeight) / stretchableCountY;
            GUIStyle space = GUILayoutUtility.spaceStyle;
            int lastMargin = 0;
            bool first = true;
            foreach (GUILayoutEntry e in entries)
            {
                float h = Mathf.Lerp(e.minHeight, e.maxHeight, scale) + perStretch * e.stretchHeight;
                if (e.style != space)
                {
                    RectOffset m = e.margin;
                    int tm = m.top;
                    if (first)
                    {
                        tm = 0;
                        first = false;
                    }
                    y += lastMargin > tm ? lastMargin : tm;
                    lastMargin = m.bottom;
                }
                e.SetVertical(Mathf.Round(y), Mathf.Round(h));
                y += h + spacing;
            }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.Append(base.ToString()).Append(" children ").Append(childMinHeight).Append(" high {\n");
            indent += 4;
            foreach (GUILayoutEntry e in entries)
                text.Append(e.ToString()).Append('\n');
            text.Append(new String(' ', indent - 4 < 0 ? 0 : indent - 4)).Append('}');
            indent -= 4;
            return text.ToString();
        }
    }
}
