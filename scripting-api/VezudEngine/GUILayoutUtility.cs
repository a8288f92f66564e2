using System;
using System.Collections;

namespace VezudEngine
{
    // The automatic layout's hub: one layout tree per script and per window. The layout event records entries and
    // groups, the passes place them when it ends, and every later event reads the rectangles back in order.
    public class GUILayoutUtility
    {
        // One tree: the group that takes new entries, the stack of open groups and the free-standing areas.
        internal sealed class LayoutCache
        {
            internal GUILayoutGroup topLevel = new GUILayoutGroup();
            internal Stack layoutGroups = new Stack();
            internal GUILayoutGroup windows = new GUILayoutGroup();

            internal LayoutCache()
            {
                layoutGroups.Push(topLevel);
            }
        }

        private static Hashtable storedLayouts = new Hashtable();
        private static Hashtable storedWindows = new Hashtable();
        // A view of the selected owner's tree: selecting an owner copies its three references in.
        internal static LayoutCache current = new LayoutCache();
        private static Rect kDummyRect = new Rect(0F, 0F, 1F, 1F);
        private static GUIStyle s_SpaceStyle;

        internal static LayoutCache SelectIDList(int instanceID, bool isWindow)
        {
            Hashtable store = isWindow ? storedWindows : storedLayouts;
            LayoutCache cache = (LayoutCache)store[instanceID];
            if (cache == null)
            {
                cache = new LayoutCache();
                store[instanceID] = cache;
            }
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
            return cache;
        }

        // Starts a script's layout for a GUI pass: a fresh tree in the layout event, the recorded one otherwise.
        internal static void Begin(int instanceID)
        {
            LayoutCache cache = SelectIDList(instanceID, false);
            if (Event.current.type == EventType.Layout)
                StartTree(cache, new GUILayoutGroup());
            else
                TakeTree(cache);
        }

        internal static void BeginWindow(int windowID, GUIStyle style, GUILayoutOption[] options)
        {
            LayoutCache cache = SelectIDList(windowID, true);
            if (Event.current.type == EventType.Layout)
            {
                GUILayoutGroup top = new GUILayoutGroup();
                top.style = style;
                top.windowID = windowID;
                if (options != null)
                    top.ApplyOptions(options);
                StartTree(cache, top);
            }
            else
                TakeTree(cache);
        }

        private static void StartTree(LayoutCache cache, GUILayoutGroup top)
        {
            current.topLevel = cache.topLevel = top;
            current.layoutGroups.Clear();
            current.layoutGroups.Push(top);
            current.windows = cache.windows = new GUILayoutGroup();
        }

        private static void TakeTree(LayoutCache cache)
        {
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
        }

        // Measures and places what the layout event recorded: a script's tree within the screen, a window's
        // within its window, then every free-standing area by itself.
        internal static void Layout()
        {
            GUILayoutGroup top = current.topLevel;
            if (top.windowID == -1)
            {
                top.CalcWidth();
                top.SetHorizontal(0F, Mathf.Min(Screen.width, top.maxWidth));
                top.CalcHeight();
                top.SetVertical(0F, Mathf.Min(Screen.height, top.maxHeight));
            }
            else
                LayoutSingleGroup(top);
            LayoutFreeGroup(current.windows);
        }

        internal static void LayoutIfLayoutEvent()
        {
            if (Event.current.type == EventType.Layout)
                Layout();
        }

        internal static void LayoutFreeGroup(GUILayoutGroup toplevel)
        {
            foreach (GUILayoutGroup group in toplevel.entries)
                LayoutSingleGroup(group);
            toplevel.ResetCursor();
        }

        private static void LayoutSingleGroup(GUILayoutGroup group)
        {
            if (!group.isWindow)
            {
                // An area keeps its place and takes its largest content size within the range it was given.
                float minWidth = group.minWidth;
                float maxWidth = group.maxWidth;
                group.CalcWidth();
                group.SetHorizontal(group.rect.x, Mathf.Clamp(group.maxWidth, minWidth, maxWidth));
                float minHeight = group.minHeight;
                float maxHeight = group.maxHeight;
                group.CalcHeight();
                group.SetVertical(group.rect.y, Mathf.Clamp(group.maxHeight, minHeight, maxHeight));
                return;
            }
            // A window takes the size its content needs within its constraints.
            GUI.WindowRecord window = GUI.WindowList.s_Current.Get(group.windowID);
            group.CalcWidth();
            group.SetHorizontal(window.rect.x, Mathf.Clamp(window.rect.width, group.minWidth, group.maxWidth));
            group.CalcHeight();
            group.SetVertical(window.rect.y, Mathf.Clamp(window.rect.height, group.minHeight, group.maxHeight));
            if (group.rect != window.rect)
            {
                window.rect = group.rect;
                window.moved = true;
            }
        }

        internal static GUILayoutGroup CreateGUILayoutGroupInstanceOfType(Type layoutType)
        {
            if (!typeof(GUILayoutGroup).IsAssignableFrom(layoutType))
                throw new ArgumentException("Layout: " + layoutType + " is not a layout group type");
            if (layoutType == typeof(GUILayoutGroup))
                return new GUILayoutGroup();
            return (GUILayoutGroup)Activator.CreateInstance(layoutType, false);
        }

        internal static GUILayoutGroup BeginLayoutGroup(GUIStyle style, GUILayoutOption[] options, Type layoutType)
        {
            GUILayoutGroup group;
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
            {
                group = CreateGUILayoutGroupInstanceOfType(layoutType);
                group.style = style;
                if (options != null)
                    group.ApplyOptions(options);
                current.topLevel.Add(group);
            }
            else
            {
                group = current.topLevel.GetNext() as GUILayoutGroup;
                if (group == null)
                    throw MismatchError();
                group.ResetCursor();
            }
            current.layoutGroups.Push(group);
            current.topLevel = group;
            return group;
        }

        internal static void EndLayoutGroup()
        {
            current.layoutGroups.Pop();
            current.topLevel = (GUILayoutGroup)current.layoutGroups.Peek();
        }

        internal static GUILayoutGroup BeginLayoutArea(GUIStyle style, Type layoutType)
        {
            GUILayoutGroup group;
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
            {
                group = CreateGUILayoutGroupInstanceOfType(layoutType);
                group.style = style;
                current.windows.Add(group);
            }
            else
            {
                group = current.windows.GetNext() as GUILayoutGroup;
                if (group == null)
                    throw MismatchError();
                group.ResetCursor();
            }
            current.layoutGroups.Push(group);
            current.topLevel = group;
            return group;
        }

        private static ArgumentException MismatchError()
        {
            return new ArgumentException("Layout: a group was asked for where the layout event recorded a control, in the " +
                                         Event.current.type + " event");
        }

        public static Rect GetRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoGetRect(content, style, options);
        }

        // A rectangle sized by the content in the style.
        internal static Rect DoGetRect(GUIContent content, GUIStyle style, GUILayoutOption[] options)
        {
            GUIUtility.CheckOnGUI();
            switch (Event.current.type)
            {
            case EventType.Layout:
                if (style.isHeightDependantOnWidth)
                    current.topLevel.Add(new GUIWordWrapSizer(style, content, options));
                else
                {
                    Vector2 size = style.CalcSize(content);
                    current.topLevel.Add(new GUILayoutEntry(size.x, size.x, size.y, size.y, style, options));
                }
                return kDummyRect;
            case EventType.Used:
                return kDummyRect;
            default:
                return current.topLevel.GetNext().rect;
            }
        }

        public static Rect GetRect(float width, float height, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoGetRect(width, width, height, height, style, options);
        }

        internal static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                       GUILayoutOption[] options)
        {
            switch (Event.current.type)
            {
            case EventType.Layout:
                current.topLevel.Add(new GUILayoutEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
                return kDummyRect;
            case EventType.Used:
                return kDummyRect;
            default:
                return current.topLevel.GetNext().rect;
            }
        }

        // The style of spaces; it never stretches.
        internal static GUIStyle spaceStyle
        {
            get
            {
                if (s_SpaceStyle == null)
                    s_SpaceStyle = new GUIStyle();
                s_SpaceStyle.stretchWidth = false;
                return s_SpaceStyle;
            }
        }
    }
}
