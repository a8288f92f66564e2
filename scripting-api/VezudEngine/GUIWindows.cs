using System;
using System.Collections;

namespace VezudEngine
{
    // In-game windows: registered by the script every frame, given input before the script's other controls,
    // laid out and drawn after them, back to front, and moved by dragging.
    public partial class GUI
    {
        public delegate void WindowFunction(int id);

        // The windows of the game's own GUI, owner 0.
        internal static WindowList s_InGameWindows;

        // The drag that started on a window's drag area.
        internal sealed class WindowDragState
        {
            public Vector2 dragStartPos = new Vector2(0F, 0F);
            public Rect dragStartRect = new Rect(0F, 0F, 0F, 0F);
        }

        internal sealed class WindowRecord : IComparable
        {
            public GUIStyle style;
            public GUIContent title = new GUIContent();
            public WindowFunction func;
            public GUISkin skin;
            public Rect rect;
            public int depth;
            public float opacity;
            public int id;
            public bool used;
            public bool moved;
            public bool forceRect;
            public Color color;
            public Color backgroundColor;
            public Color contentColor;
            public Matrix4x4 matrix;
            public int hash;
            public bool enabled;

            // The record whose function runs, null outside window functions.
            internal static WindowRecord s_Current;

            public WindowRecord(int id)
            {
                this.id = id;
                hash = ("In-game window " + id).GetHashCode();
                depth = WindowList.s_Current.windows.Count;
            }

            public int CompareTo(object other)
            {
                return depth - ((WindowRecord)other).depth;
            }

            public void Do()
            {
                GUIUtility.GetControlID(hash, FocusType.Passive);
                s_Current = this;
                currentWindowID = id;
                GUIClip.Push(rect);
                try
                {
                    GUIStyle.showKeyboardFocus = s_FocusedWindow == id;
                    func(id);
                }
                finally
                {
                    GUIStyle.showKeyboardFocus = true;
                    GUIClip.Pop(Event.current, Event.current.type);
                    s_Current = null;
                    currentWindowID = -1;
                }
            }

            public void SetupGUIValues()
            {
                GUI.color = color;
                GUI.backgroundColor = backgroundColor;
                GUI.contentColor = contentColor;
                GUI.matrix = matrix;
                GUI.skin = skin;
                GUI.enabled = enabled;
            }
        }

        internal sealed class WindowList
        {
            internal Hashtable windows = new Hashtable();

            // The list the window calls work on, and the lists of owners other than the game's GUI.
            internal static WindowList s_Current = new WindowList();
            internal static Hashtable s_OwnerLists;

            public WindowRecord Get(int id)
            {
                WindowRecord record = (WindowRecord)windows[id];
                if (record == null)
                    Debug.LogError("There is no GUI window with the ID " + id);
                return record;
            }
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Temp(text), style, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Temp(image), style, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, content, style, true);
        }

        // Registers the window for this frame and answers its rectangle: the dragged one once after a drag.
        internal static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style,
                                      bool forceRect)
        {
            GUIUtility.CheckOnGUI();
            WindowList list = WindowList.s_Current;
            WindowRecord record = (WindowRecord)list.windows[id];
            if (record == null)
            {
                record = new WindowRecord(id);
                list.windows[id] = record;
                s_WindowOrderChanged = true;
            }
            if (!record.moved)
                record.rect = clientRect;
            record.moved = false;
            record.opacity = 1F;
            record.style = style;
            record.title.text = title.text;
            record.title.image = title.image;
            record.title.tooltip = title.tooltip;
            record.func = func;
            record.used = true;
            record.enabled = enabled;
            record.color = color;
            record.backgroundColor = backgroundColor;
            record.matrix = matrix;
            record.skin = skin;
            record.contentColor = contentColor;
            record.forceRect = forceRect;
            return record.rect;
        }

        public static void DragWindow()
        {
            DragWindow(new Rect(0F, 0F, 10000F, 10000F));
        }

        // A drag area in the current window's coordinates.
        public static void DragWindow(Rect position)
        {
            GUIUtility.CheckOnGUI();
            WindowRecord window = WindowRecord.s_Current;
            if (window == null)
            {
                Debug.LogError("GUI.DragWindow works only inside a window function");
                return;
            }
            int id = GUIUtility.GetControlID(FocusType.Passive);
            WindowDragState state = (WindowDragState)GUIUtility.GetStateObject(typeof(WindowDragState), id + 100);
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(evt.mousePosition) && GUIUtility.hotControl == 0)
                {
                    GUIUtility.hotControl = id;
                    evt.Use();
                    state.dragStartPos = GUIClip.GetAbsoluteMousePosition() -
                                         (Vector2)window.matrix.MultiplyPoint(new Vector3(window.rect.x, window.rect.y, 0F));
                    state.dragStartRect = window.rect;
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    evt.Use();
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                {
                    Vector2 moved = GUIClip.GetAbsoluteMousePosition() - state.dragStartPos;
                    Vector3 p = window.matrix.inverse.MultiplyPoint(new Vector3(moved.x, moved.y, 0F));
                    window.rect = new Rect(p.x, p.y, state.dragStartRect.width, state.dragStartRect.height);
                    window.moved = true;
                    evt.Use();
                }
                break;
            }
        }

        public static void BringWindowToFront(int windowID)
        {
            GUIUtility.CheckOnGUI();
            WindowRecord record = WindowList.s_Current.Get(windowID);
            if (record == null)
                return;
            int front = 0;
            foreach (WindowRecord other in WindowList.s_Current.windows.Values)
                if (other.depth < front)
                    front = other.depth;
            record.depth = front - 1;
            s_WindowOrderChanged = true;
        }

        public static void BringWindowToBack(int windowID)
        {
            GUIUtility.CheckOnGUI();
            WindowRecord record = WindowList.s_Current.Get(windowID);
            if (record == null)
                return;
            int back = 0;
            foreach (WindowRecord other in WindowList.s_Current.windows.Values)
                if (other.depth > back)
                    back = other.depth;
            record.depth = back + 1;
            s_WindowOrderChanged = true;
        }

        public static void FocusWindow(int windowID)
        {
            GUIUtility.CheckOnGUI();
            s_FocusedWindow = windowID;
        }

        public static void UnfocusWindow()
        {
            GUIUtility.CheckOnGUI();
            s_FocusedWindow = -1;
        }

        // A named control inside a window focuses its window too.
        internal static void FocusWindowOf(int windowID)
        {
            if (windowID != -1)
                s_FocusedWindow = windowID;
        }

        // The current list's windows, front first.
        internal static ArrayList GetSortedWindows()
        {
            ArrayList sorted = new ArrayList(WindowList.s_Current.windows.Values);
            sorted.Sort();
            return sorted;
        }

        internal static WindowRecord WindowUnderMouse()
        {
            Event evt = Event.current;
            foreach (WindowRecord record in GetSortedWindows())
            {
                matrix = record.matrix;
                if (record.rect.Contains(evt.mousePosition))
                    return record;
            }
            return null;
        }

        private static WindowRecord FocusedWindowRecord()
        {
            return (WindowRecord)WindowList.s_Current.windows[s_FocusedWindow];
        }

        // Before an owner's GUI code: the event goes to the window under the mouse or to the focused window first.
        internal static void BeginWindows(int skinMode, IDList idlist, int instanceID)
        {
            GUILayoutUtility.LayoutCache layout = GUILayoutUtility.current;
            GUILayoutGroup savedTopLevel = layout.topLevel;
            Stack savedGroups = layout.layoutGroups;
            GUILayoutGroup savedWindows = layout.windows;
            WindowList.s_Current = OwnerWindowList(instanceID);
            Matrix4x4 savedMatrix = matrix;
            WindowRecord target = null;
            Event evt = Event.current;
            switch (evt.type)
            {
            case EventType.Repaint:
                return;
            case EventType.Layout:
                foreach (WindowRecord record in WindowList.s_Current.windows.Values)
                    record.used = false;
                break;
            case EventType.MouseDown:
                s_FocusedWindow = -1;
                bool clicked = false;
                foreach (WindowRecord record in GetSortedWindows())
                {
                    matrix = record.matrix;
                    if (record.rect.Contains(evt.mousePosition))
                    {
                        s_FocusedWindow = record.id;
                        target = record;
                        record.depth = -1;
                        clicked = true;
                        break;
                    }
                }
                if (clicked || s_WindowOrderChanged)
                {
                    int depth = 0;
                    foreach (WindowRecord record in GetSortedWindows())
                        record.depth = depth++;
                    s_WindowOrderChanged = false;
                }
                break;
            case EventType.MouseUp:
            case EventType.MouseDrag:
                target = GUIUtility.hotControl == 0 ? WindowUnderMouse() : FocusedWindowRecord();
                break;
            case EventType.DragUpdated:
            case EventType.DragPerform:
            case (EventType)15:
                target = WindowUnderMouse();
                break;
            default:
                target = FocusedWindowRecord();
                break;
            }
            if (target != null)
                RunWindowForEvent(target, idlist, evt);
            matrix = savedMatrix;
            layout.topLevel = savedTopLevel;
            layout.layoutGroups = savedGroups;
            layout.windows = savedWindows;
        }

        private static WindowList OwnerWindowList(int instanceID)
        {
            if (instanceID == 0)
            {
                if (s_InGameWindows == null)
                    s_InGameWindows = new WindowList();
                return s_InGameWindows;
            }
            if (WindowList.s_OwnerLists == null)
                WindowList.s_OwnerLists = new Hashtable();
            WindowList list = (WindowList)WindowList.s_OwnerLists[instanceID];
            if (list == null)
            {
                list = new WindowList();
                WindowList.s_OwnerLists[instanceID] = list;
            }
            return list;
        }

        // The engine's windows step runs outside any script's GUI pass: the window then gets a pass of its own.
        private static void RunWindowForEvent(WindowRecord target, IDList idlist, Event evt)
        {
            bool ownPass = !GUIUtility.insideOnGUI;
            EventType passType = evt.type;
            if (ownPass)
            {
                GUIUtility.insideOnGUI = true;
                GUIClip.Begin(evt, passType);
            }
            try
            {
                target.SetupGUIValues();
                IDList saved = GUIUtility.s_CurrentIDList;
                GUIUtility.SetIDListContext(idlist, target.id, true, evt.type == EventType.Layout, true);
                target.Do();
                GUIUtility.SetIDListContext(saved, 0, false, evt.type == EventType.Layout, false);
                GUIUtility.SetDidGUIWindowsEatLastEvent(true);
            }
            finally
            {
                if (ownPass)
                {
                    GUIClip.End(evt.type);
                    GUIUtility.insideOnGUI = false;
                }
            }
        }

        internal static void EndWindows(IDList idlist)
        {
            RepaintAndLayoutWindows(idlist);
        }

        // After an owner's GUI code: Layout lays out the windows registered this frame and forgets the others;
        // Repaint draws them back to front.
        internal static void RepaintAndLayoutWindows(IDList idlist)
        {
            GUILayoutUtility.LayoutCache layout = GUILayoutUtility.current;
            GUILayoutGroup savedTopLevel = layout.topLevel;
            Stack savedGroups = layout.layoutGroups;
            GUILayoutGroup savedWindows = layout.windows;
            ResetGlobalState();
            Event evt = Event.current;
            if (evt.type == EventType.Repaint)
            {
                ArrayList sorted = GetSortedWindows();
                sorted.Reverse();
                IDList saved = GUIUtility.s_CurrentIDList;
                foreach (WindowRecord record in sorted)
                {
                    record.SetupGUIValues();
                    bool inside = record.rect.Contains(evt.mousePosition);
                    if (record.style != GUIStyle.none)
                        record.style.Draw(record.rect, record.title, inside, false, s_FocusedWindow == record.id, false);
                    if (inside)
                        GUIUtility.mouseUsed = true;
                    GUIUtility.SetIDListContext(idlist, record.id, true, false, true);
                    record.Do();
                }
                GUIUtility.SetIDListContext(saved, 0, false, false, false);
            }
            else if (evt.type == EventType.Layout)
            {
                Hashtable kept = new Hashtable();
                IDList saved = GUIUtility.s_CurrentIDList;
                foreach (WindowRecord record in WindowList.s_Current.windows.Values)
                {
                    if (!record.used)
                        continue;
                    GUILayoutOption[] options = null;
                    if (record.forceRect)
                        options = new GUILayoutOption[] { GUILayout.Width(record.rect.width),
                                                          GUILayout.Height(record.rect.height) };
                    GUILayoutUtility.BeginWindow(record.id, record.style, options);
                    record.SetupGUIValues();
                    GUIUtility.SetIDListContext(idlist, record.id, true, true, true);
                    record.Do();
                    GUILayoutUtility.Layout();
                    kept[record.id] = record;
                }
                GUIUtility.SetIDListContext(saved, 0, false, true, false);
                WindowList.s_Current.windows = kept;
            }
            layout.topLevel = savedTopLevel;
            layout.layoutGroups = savedGroups;
            layout.windows = savedWindows;
        }
    }
}
