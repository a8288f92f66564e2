using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The control IDs of one script (or of the in-game windows): the engine's list keeps them stable from pass to
    // pass while the sequence of hints stays the same. The first field is the engine's list.
    [StructLayout(LayoutKind.Sequential)]
    internal sealed class IDList
    {
        internal IntPtr m_Ptr;
        internal ArrayList m_FocusList;

        internal static Hashtable s_StateObjects = new Hashtable();
        internal static Hashtable s_NamedControls = new Hashtable();
        internal static string s_NextControlName;

        public IDList()
        {
            m_FocusList = new ArrayList();
        }

        internal int GetNext(int hint, FocusType focus)
        {
            return GetNext(hint, focus, GUIUtility.s_NoRect);
        }

        internal int GetNext(int hint, FocusType focus, Rect rect)
        {
            Event evt = Event.current;
            if (evt.type == EventType.Used)
                return -1;
            int id = CalculateNextFromHintList(m_Ptr, hint);
            if (s_NextControlName != null)
            {
                s_NamedControls[s_NextControlName] = new NamedControl(id);
                s_NextControlName = null;
            }
            if (evt.type == EventType.Layout)
                return id;
            if (evt.rawType != EventType.KeyDown)
                return id;
            if (focus == FocusType.Keyboard || (int)focus > (int)FocusType.Passive)
            {
                m_FocusList.Add(id);
                GUIUtility.AdvanceTabSearch(id);
            }
            if (rect == GUIUtility.s_NoRect)
                return id;
            if (id == GUIUtility.keyboardControl)
                GUIUtility.s_FocusedScrollView = GUI.topmostScrollView;
            GUIUtility.s_ControlRects[id] = rect;
            return id;
        }

        internal void Reset(bool clearFocusList)
        {
            if (m_FocusList == null)
                Debug.LogError("IDList has no focus list");
            ResetIdx(m_Ptr);
            if (clearFocusList && m_FocusList != null)
                m_FocusList.Clear();
        }

        // The state object of a control, made (or replaced) when it is not of exactly that type. The table is
        // shared by all lists.
        internal static object GetStateObject(Type t, int controlID)
        {
            object state = s_StateObjects[controlID];
            if (state == null || state.GetType() != t)
            {
                state = Activator.CreateInstance(t);
                s_StateObjects[controlID] = state;
            }
            return state;
        }

        internal static object QueryStateObject(Type t, int controlID)
        {
            object state = s_StateObjects[controlID];
            return t.IsInstanceOfType(state) ? state : null;
        }

        internal void SkipToControlID(int controlID)
        {
            Internal_SkipToControlID(m_Ptr, controlID);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ResetIdx(IntPtr list);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int CalculateNextFromHintList(IntPtr list, int hint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SkipToControlID(IntPtr list, int controlID);
    }
}
