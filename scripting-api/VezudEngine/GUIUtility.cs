using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // The core of the immediate-mode GUI: control IDs, the hot and keyboard controls, the begin and end of each
    // script's GUI pass and keyboard navigation.
    public static class GUIUtility
    {
        // The rectangle of a control ID asked for without one; such a control is not recorded for navigation.
        internal static readonly Rect s_NoRect = new Rect(0F, 0F, 1F, 1F);
        internal static object s_FocusedScrollView;
        internal static Hashtable s_ControlRects = new Hashtable();

        // 0 idle, 1 searching before the keyboard control, 2 just found it, 3 after it.
        private static int s_TabSearchState;
        private static int s_TabFirst, s_TabBefore, s_TabAfter, s_TabLast;

        internal static IDList s_CurrentIDList;
        private static int s_HotControl;
        private static int s_KeyboardControl;
        private static int s_SkinMode;
        private static int s_ScriptInstanceID;
        private static IDList s_BeginIDList;
        private static int s_UseGUILayout;
        private static bool s_InsideOnGUI;

        // ---- called by the engine around each script's GUI pass ----

        internal static void SetBeginGUIArguments(Event evt, int skinMode, int instanceID, int useGUILayout, IDList ids)
        {
            s_SkinMode = skinMode;
            s_ScriptInstanceID = instanceID;
            s_BeginIDList = ids;
            s_UseGUILayout = useGUILayout;
            Event.current = evt;
        }

        internal static void BeginGUI()
        {
            s_InsideOnGUI = true;
            GUI.skin = null;
            GUI.s_LastHoverTooltip = "";
            GUI.ResetGlobalState();
            GUIClip.Begin(Event.current, Event.current.type);
            SetIDList(s_BeginIDList, s_ScriptInstanceID, false, Event.current.type == EventType.Layout, true);
            if (s_UseGUILayout != 0)
                GUILayoutUtility.Begin(s_ScriptInstanceID);
            GUI.changed = false;
        }

        internal static void EndGUI(int layoutType, int windowsPass, IDList ids)
        {
            try
            {
                s_CurrentIDList = ids;
                if (layoutType != 0 && Event.current.type == EventType.Layout)
                    GUILayoutUtility.Layout();
                if (windowsPass != 0)
                    GUI.EndWindows(GetInGameWindowsIDList());
                SetIDList(ids, s_ScriptInstanceID, false, false, true);
                GUIClip.End(Event.current.type);
            }
            finally
            {
                Event.current = null;
                Internal_ExitGUI();
                s_InsideOnGUI = false;
                s_CurrentIDList = null;
            }
        }

        // True when the exception only left the GUI code (ExitGUI); the engine reports any other.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is ExitGUIException) && !(exception.InnerException is ExitGUIException))
                return false;
            GUIClip.EndThroughException();
            Internal_ExitGUI();
            s_InsideOnGUI = false;
            s_CurrentIDList = null;
            return true;
        }

        internal static void BeginTabControlSearch()
        {
            s_TabFirst = s_TabBefore = s_TabAfter = s_TabLast = 0;
            s_TabSearchState = 1;
        }

        internal static void EndTabControlSearch(int direction)
        {
            if (s_TabSearchState == 0)
            {
                Debug.LogError("EndTabControlSearch(" + direction + ") without a search");
                return;
            }
            if (direction == 1)
            {
                if (s_TabSearchState == 1 || s_TabSearchState == 2)
                    keyboardControl = s_TabFirst;
                else if (s_TabSearchState == 3)
                    keyboardControl = s_TabAfter;
                else
                    Debug.LogError("Tab search in state " + s_TabSearchState);
            }
            else if (direction == -1)
            {
                if (s_TabSearchState == 1)
                    keyboardControl = s_TabBefore; // the focused control was never met: the last one seen
                else if (s_TabSearchState == 2 || s_TabSearchState == 3)
                    keyboardControl = s_TabBefore != 0 ? s_TabBefore : LastNavigableControl();
                else
                    Debug.LogError("Tab search in state " + s_TabSearchState);
            }
        }

        // The last navigable control of a search that met the keyboard control first.
        private static int LastNavigableControl()
        {
            if (s_TabLast != 0)
                return s_TabLast;
            return s_TabAfter != 0 ? s_TabAfter : s_TabFirst;
        }

        // One navigable control met by the GUI code while a tab search runs.
        internal static void AdvanceTabSearch(int id)
        {
            switch (s_TabSearchState)
            {
            case 1:
                if (s_TabFirst == 0)
                    s_TabFirst = id;
                if (id == s_KeyboardControl)
                    s_TabSearchState = 2;
                else
                    s_TabBefore = id;
                break;
            case 2:
                s_TabAfter = id;
                s_TabSearchState = 3;
                break;
            case 3:
                s_TabLast = id;
                break;
            }
        }

        internal static int Internal_GetKeyboardControl()
        {
            return s_KeyboardControl;
        }

        internal static void Internal_SetKeyboardControl(int control)
        {
            s_KeyboardControl = control;
        }

        // ---- for scripts and controls ----

        public static int GetControlID(FocusType focus)
        {
            return s_CurrentIDList.GetNext(0, focus);
        }

        public static int GetControlID(int hint, FocusType focus)
        {
            return s_CurrentIDList.GetNext(hint, focus);
        }

        public static int GetControlID(GUIContent contents, FocusType focus)
        {
            return s_CurrentIDList.GetNext(contents.hash, focus);
        }

        public static int GetControlID(FocusType focus, Rect position)
        {
            return s_CurrentIDList.GetNext(0, focus, position);
        }

        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return s_CurrentIDList.GetNext(hint, focus, position);
        }

        public static int GetControlID(GUIContent contents, FocusType focus, Rect position)
        {
            return s_CurrentIDList.GetNext(contents.hash, focus, position);
        }

        public static object GetStateObject(Type t, int controlID)
        {
            return IDList.GetStateObject(t, controlID);
        }

        public static object QueryStateObject(Type t, int controlID)
        {
            return IDList.QueryStateObject(t, controlID);
        }

        internal static void SkipToControlID(int controlID)
        {
            s_CurrentIDList.SkipToControlID(controlID);
        }

        public static int hotControl { get { return s_HotControl; } set { s_HotControl = value; } }

        internal static bool HasHotControl()
        {
            return s_HotControl != 0;
        }

        // Setting it tells the old and the new control's state objects, and the engine which script owns the keys.
        public static int keyboardControl
        {
            get { return s_KeyboardControl; }
            set
            {
                IKeyboardControl old = QueryStateObject(typeof(IKeyboardControl), s_KeyboardControl) as IKeyboardControl;
                if (old != null)
                    old.KeyboardControlLost();
                s_KeyboardControl = value;
                SetKeyboardScriptInstanceID(s_ScriptInstanceID);
                IKeyboardControl gained = QueryStateObject(typeof(IKeyboardControl), value) as IKeyboardControl;
                if (gained != null)
                    gained.KeyboardControlGained();
            }
        }

        internal static void SetNextControlName(string name)
        {
            IDList.s_NextControlName = name;
        }

        internal static string GetNameOfFocusedControl()
        {
            if (s_KeyboardControl < 0)
                return "";
            foreach (DictionaryEntry entry in IDList.s_NamedControls)
                if (((NamedControl)entry.Value).ID == s_KeyboardControl)
                    return (string)entry.Key;
            return "";
        }

        internal static void FocusNamedControl(string name)
        {
            NamedControl control = (NamedControl)IDList.s_NamedControls[name];
            if (control != null && control.ID != s_KeyboardControl)
                control.Focus();
        }

        public static void ExitGUI()
        {
            throw new ExitGUIException();
        }

        // Whether a GUI pass runs.
        internal static bool insideOnGUI { get { return s_InsideOnGUI; } set { s_InsideOnGUI = value; } }

        internal static void CheckOnGUI()
        {
            if (!s_InsideOnGUI)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        internal static GUISkin GetDefaultSkin()
        {
            return LoadSkin(s_SkinMode);
        }

        internal static GUISkin LoadSkin(int skinNo)
        {
            return Internal_LoadSkin(skinNo, typeof(GUISkin)) as GUISkin;
        }

        internal static void ClearControlRects()
        {
            s_ControlRects.Clear();
            s_FocusedScrollView = null;
        }

        // Moves the focus within the current list; past either end the focus goes to the next or previous script.
        internal static void MoveKeyboardFocus(bool forward)
        {
            int before = s_KeyboardControl;
            StepKeyboardFocus(s_KeyboardControl, forward, true);
            if (s_KeyboardControl != before && s_ControlRects.ContainsKey(s_KeyboardControl) &&
                s_FocusedScrollView != null)
                GUI.ScrollTo(s_FocusedScrollView, (Rect)s_ControlRects[s_KeyboardControl]);
        }

        // Tab and Shift+Tab wrap around within the script.
        internal static void HandleTabKey()
        {
            Event evt = Event.current;
            if (evt.type != EventType.KeyDown || evt.keyCode != KeyCode.Tab || s_CurrentIDList == null)
                return;
            if (s_CurrentIDList.m_FocusList.Contains(s_KeyboardControl))
                StepKeyboardFocus(s_KeyboardControl, !evt.shift, false);
        }

        private static void StepKeyboardFocus(int current, bool forward, bool acrossScripts)
        {
            ArrayList focus = s_CurrentIDList.m_FocusList;
            int count = focus.Count;
            int i = current == -1 ? -1 : focus.IndexOf(current);
            if (i == -1)
                i = forward ? -1 : count;
            i += forward ? 1 : -1;
            if (i >= 0 && i < count)
                keyboardControl = (int)focus[i];
            else if (i < 0)
            {
                if (acrossScripts)
                    SetKeyboardDirection(-1);
                else if (count > 0)
                    keyboardControl = (int)focus[count - 1];
            }
            else
            {
                if (acrossScripts)
                    SetKeyboardDirection(1);
                else if (count > 0)
                    keyboardControl = (int)focus[0];
            }
        }

        internal static bool mouseUsed { get { return GetMouseUsed(); } set { SetMouseUsed(value); } }

        internal static int GetCurrentScriptInstanceID()
        {
            return s_ScriptInstanceID;
        }

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint);
        }

        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint)
        {
            return GUIClip.Clip(screenPoint);
        }

        public static void RotateAroundPivot(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 unclipped = GUIClip.Unclip(pivotPoint);
            Vector3 p = new Vector3(unclipped.x, unclipped.y, 0F);
            GUI.matrix = Matrix4x4.TRS(p, Quaternion.Euler(0F, 0F, angle), Vector3.one) *
                         Matrix4x4.TRS(-p, Quaternion.identity, Vector3.one) * m;
        }

        public static void ScaleAroundPivot(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 unclipped = GUIClip.Unclip(pivotPoint);
            Vector3 p = new Vector3(unclipped.x, unclipped.y, 0F);
            GUI.matrix = Matrix4x4.TRS(p, Quaternion.identity, new Vector3(scale.x, scale.y, 1F)) *
                         Matrix4x4.TRS(-p, Quaternion.identity, Vector3.one) * m;
        }

        // Makes the list current, selects the owner's or window's layout tree and, when asked, readies the list for
        // the coming controls.
        internal static void SetIDListContext(IDList ids, int instanceID, bool isWindow, bool clearFocusList, bool reset)
        {
            SetIDList(ids, instanceID, isWindow, clearFocusList, reset);
        }

        private static void SetIDList(IDList ids, int instanceID, bool isWindow, bool clearFocusList, bool reset)
        {
            s_CurrentIDList = ids;
            GUILayoutUtility.SelectIDList(instanceID, isWindow);
            if (reset && ids != null)
                ids.Reset(clearFocusList);
        }

        internal static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetKeyboardScriptInstanceID(int instanceID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetMouseUsed(bool used);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetMouseUsed();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool CurrentScriptHasKeyboardFocus();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetKeyboardDirection();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetKeyboardDirection(int direction);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetHasKeyboardControl(bool hasKeyboardControl);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern IDList GetInGameWindowsIDList();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExitGUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern object Internal_LoadSkin(int skinNo, Type type);

        public static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
