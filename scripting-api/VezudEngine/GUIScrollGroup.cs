namespace VezudEngine
{
    // The content group of a laid-out scroll view: it measures its content unconstrained, asks for little space
    // where it may scroll, and reports the client size the scroll view shows.
    internal sealed class GUIScrollGroup : GUILayoutGroup
    {
        public float calcMinWidth;
        public float calcMaxWidth;
        public float calcMinHeight;
        public float calcMaxHeight;
        public float clientWidth;
        public float clientHeight;
        public bool allowHorizontalScroll = true;
        public bool allowVerticalScroll = true;
        public bool needsHorizontalScrollbar = false;
        public bool needsVerticalScrollbar = false;
        public GUIStyle horizontalScrollbar = null;
        public GUIStyle verticalScrollbar = null;

        // The most a scrolling direction asks of its parent unless a minimum was given.
        const float kSmallestScrollSize = 32F;

        public override void CalcWidth()
        {
            float givenMin = minWidth;
            float givenMax = maxWidth;
            if (allowHorizontalScroll)
            {
                minWidth = 0F;
                maxWidth = 0F;
            }
            base.CalcWidth();
            calcMinWidth = minWidth;
            calcMaxWidth = maxWidth;
            if (allowHorizontalScroll)
            {
                if (minWidth > kSmallestScrollSize)
                    minWidth = kSmallestScrollSize;
                if (givenMin != 0F)
                    minWidth = givenMin;
                if (givenMax != 0F)
                {
                    maxWidth = givenMax;
                    stretchWidth = 0;
                }
            }
        }

        public override void SetHorizontal(float x, float width)
        {
            float clientW = needsVerticalScrollbar ? width - verticalScrollbar.fixedWidth - verticalScrollbar.margin.left
                                                   : width;
            if (allowHorizontalScroll && clientW < calcMinWidth)
            {
                needsHorizontalScrollbar = true;
                minWidth = calcMinWidth;
                maxWidth = calcMaxWidth;
                base.SetHorizontal(x, calcMinWidth);
                rect.width = width;
                clientWidth = calcMinWidth;
            }
            else
            {
                needsHorizontalScrollbar = false;
                if (allowHorizontalScroll)
                {
                    minWidth = calcMinWidth;
                    maxWidth = calcMaxWidth;
                }
                base.SetHorizontal(x, clientW);
                rect.width = width;
                clientWidth = clientW;
            }
        }

        public override void CalcHeight()
        {
            float givenMin = minHeight;
            float givenMax = maxHeight;
            if (allowVerticalScroll)
            {
                minHeight = 0F;
                maxHeight = 0F;
            }
            base.CalcHeight();
            calcMinHeight = minHeight;
            calcMaxHeight = maxHeight;
            if (needsHorizontalScrollbar)
            {
                float bar = horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                minHeight += bar;
                maxHeight += bar;
            }
            if (allowVerticalScroll)
            {
                if (minHeight > kSmallestScrollSize)
                    minHeight = kSmallestScrollSize;
                if (givenMin != 0F)
                    minHeight = givenMin;
                if (givenMax != 0F)
                {
                    maxHeight = givenMax;
                    stretchHeight = 0;
                }
            }
        }

        public override void SetVertical(float y, float height)
        {
            float available = height;
            if (needsHorizontalScrollbar)
                available -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
            if (allowVerticalScroll && available < calcMinHeight)
            {
                if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
                {
                    // Give the width back for a vertical scrollbar and measure the heights again at that width.
                    clientWidth = rect.width - verticalScrollbar.fixedWidth - verticalScrollbar.margin.left;
                    if (clientWidth < calcMinWidth)
                        clientWidth = calcMinWidth;
                    float outer = rect.width;
                    SetHorizontal(rect.x, clientWidth);
                    CalcHeight();
                    rect.width = outer;
                }
                float keptMin = minHeight;
                float keptMax = maxHeight;
                minHeight = calcMinHeight;
                maxHeight = calcMaxHeight;
                base.SetVertical(y, calcMinHeight);
                minHeight = keptMin;
                maxHeight = keptMax;
                rect.height = height;
                clientHeight = calcMinHeight;
            }
            else
            {
                if (allowVerticalScroll)
                {
                    minHeight = calcMinHeight;
                    maxHeight = calcMaxHeight;
                }
                base.SetVertical(y, available);
                rect.height = height;
                clientHeight = available;
            }
        }
    }
}
