namespace VezudEngine
{
    // Groups and scroll views open a clip region in which later controls use local coordinates.
    public partial class GUI
    {
        // One scroll view's state across events, kept for its control ID.
        internal sealed class ScrollViewState
        {
            public Rect position;
            public Rect visibleRect = new Rect(0F, 0F, 0F, 0F);
            public Vector2 scrollPosition;
            // The state changed the scroll position itself; the next begin takes it over the caller's.
            public bool apply = false;
            public bool hasScrollTo = false;
            public Rect scrollTo;

            // Scrolls just far enough that the rectangle, in the current clip's space, becomes visible.
            internal void ScrollTo(Rect position)
            {
                Rect target = GUIClip.Unclip(position);
                hasScrollTo = true;
                scrollTo = target;
                float left = visibleRect.x + scrollPosition.x;
                float top = visibleRect.y + scrollPosition.y;
                if (target.xMax > left + visibleRect.width)
                    scrollPosition.x += target.xMax - (left + visibleRect.width);
                if (left > target.x)
                    scrollPosition.x -= left - target.x;
                if (target.yMax > top + visibleRect.height)
                    scrollPosition.y += target.yMax - (top + visibleRect.height);
                if (top > target.y)
                    scrollPosition.y -= top - target.y;
                apply = true;
                hasScrollTo = false;
            }
        }

        public static void BeginGroup(Rect position)
        {
            BeginGroup(position, GUIContent.none, GUIStyle.none);
        }

        public static void BeginGroup(Rect position, string text)
        {
            BeginGroup(position, GUIContent.Temp(text), GUIStyle.none);
        }

        public static void BeginGroup(Rect position, Texture image)
        {
            BeginGroup(position, GUIContent.Temp(image), GUIStyle.none);
        }

        public static void BeginGroup(Rect position, GUIContent content)
        {
            BeginGroup(position, content, GUIStyle.none);
        }

        public static void BeginGroup(Rect position, GUIStyle style)
        {
            BeginGroup(position, GUIContent.none, style);
        }

        public static void BeginGroup(Rect position, string text, GUIStyle style)
        {
            BeginGroup(position, GUIContent.Temp(text), style);
        }

        public static void BeginGroup(Rect position, Texture image, GUIStyle style)
        {
            BeginGroup(position, GUIContent.Temp(image), style);
        }

        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BeginGroupHash, FocusType.Passive);
            if (content != GUIContent.none || style != GUIStyle.none)
            {
                Event evt = Event.current;
                if (evt.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(evt.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position);
        }

        public static void EndGroup()
        {
            GUIClip.Pop(Event.current, Event.current.type);
        }

        public static void EndScrollView()
        {
            EndScrollView(true);
        }

        public static void EndScrollView(bool handleScrollWheel)
        {
            ScrollViewState state = (ScrollViewState)s_ScrollViewStates.Peek();
            GUIUtility.CheckOnGUI();
            Event evt = Event.current;
            GUIClip.Pop(evt, evt.type);
            s_ScrollViewStates.Pop();
            // The wheel over the view scrolls it from the next begin on.
            if (handleScrollWheel && evt.type == EventType.ScrollWheel && state.position.Contains(evt.mousePosition))
            {
                state.scrollPosition.x += evt.delta.x * 20F;
                state.scrollPosition.y += evt.delta.y * 20F;
                state.apply = true;
                evt.Use();
            }
        }

        internal static ScrollViewState GetTopScrollView()
        {
            if (s_ScrollViewStates.Count == 0)
                return null;
            return (ScrollViewState)s_ScrollViewStates.Peek();
        }

        public static void ScrollTo(Rect position)
        {
            GetTopScrollView().ScrollTo(position);
        }

        // The innermost open scroll view, remembered with the keyboard control, and scrolling that one later.
        internal static object topmostScrollView { get { return GetTopScrollView(); } }

        internal static void ScrollTo(object scrollView, Rect position)
        {
            ScrollViewState state = scrollView as ScrollViewState;
            if (state != null)
                state.ScrollTo(position);
        }
    }
}
