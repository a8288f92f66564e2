using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // A GUI event. The fields are the engine's event record in its order; the engine copies them in and out.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        private int m_Type;
        private Vector2 m_MousePosition;
        private Vector2 m_Delta;
        private int m_Button;
        private int m_Modifiers;
        private float m_Pressure;
        private int m_ClickCount;
        private char m_Character;
        private short m_KeyCode;
        private IntPtr m_CommandName; // always zero on this side

        private static Event s_Current;
        private static Dictionary<string, int> s_KeyNames;

        public EventType rawType { get { return (EventType)m_Type; } }

        // The current event reads as ignored input while the GUI or its clip is disabled.
        public EventType type
        {
            get
            {
                EventType stored = (EventType)m_Type;
                if (!ReferenceEquals(this, s_Current))
                    return stored;
                if (!GUI.enabled)
                    return stored == EventType.Repaint || stored == EventType.Layout || stored == EventType.Used
                               ? stored
                               : EventType.Ignore;
                if (!GUIClip.enabled)
                    return stored == EventType.MouseDown || stored == EventType.MouseUp ||
                                   stored == EventType.DragPerform || stored == EventType.DragUpdated
                               ? EventType.Ignore
                               : stored;
                return stored;
            }
            set { m_Type = (int)value; }
        }

        // The type as one control sees it: while a control is hot, input outside the clip reaches only it (or,
        // for keys, the keyboard control).
        public EventType GetTypeForControl(int controlID)
        {
            int hot = GUIUtility.hotControl;
            if (hot == 0)
                return type;
            EventType stored = (EventType)m_Type;
            if (m_Type >= (int)EventType.Repaint)
                return stored;
            if (!GUI.enabled)
                return EventType.Ignore;
            if (GUIClip.enabled)
                return stored;
            if (m_Type <= (int)EventType.MouseDrag)
                return hot == controlID ? stored : EventType.Ignore;
            return hot == controlID || GUIUtility.keyboardControl == controlID ? stored : EventType.Ignore;
        }

        public Vector2 mousePosition { get { return m_MousePosition; } set { m_MousePosition = value; } }
        public Vector2 delta { get { return m_Delta; } set { m_Delta = value; } }
        public int button { get { return m_Button; } set { m_Button = value; } }
        public EventModifiers modifiers { get { return (EventModifiers)m_Modifiers; } set { m_Modifiers = (int)value; } }
        public float pressure { get { return m_Pressure; } }
        public int clickCount { get { return m_ClickCount; } }
        public char character { get { return m_Character; } set { m_Character = value; } }
        public KeyCode keyCode { get { return (KeyCode)m_KeyCode; } set { m_KeyCode = (short)value; } }
        public bool shift { get { return (m_Modifiers & (int)EventModifiers.Shift) != 0; } }

        public bool isKey
        {
            get
            {
                EventType t = type;
                return t == EventType.KeyDown || t == EventType.KeyUp;
            }
        }

        public bool isMouse
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseMove || t == EventType.MouseDown || t == EventType.MouseUp ||
                       t == EventType.MouseDrag;
            }
        }

        public static Event current { get { return s_Current; } set { s_Current = value; } }

        public void Use()
        {
            m_Type = (int)EventType.Used;
        }

        // A key-down event from a description: modifier characters ('#' shift, '^' control, '&' alt, '%' command),
        // then a key name, a single character or a key-code name.
        public static Event KeyboardEvent(string key)
        {
            Event evt = new Event();
            evt.m_Type = (int)EventType.KeyDown;
            if (string.IsNullOrEmpty(key))
                return evt;
            int start = 0;
            bool scanning = true;
            while (scanning && start < key.Length)
            {
                switch (key[start])
                {
                case '#': evt.m_Modifiers |= (int)EventModifiers.Shift; start++; break;
                case '^': evt.m_Modifiers |= (int)EventModifiers.Control; start++; break;
                case '&': evt.m_Modifiers |= (int)EventModifiers.Alt; start++; break;
                case '%': evt.m_Modifiers |= (int)EventModifiers.Command; start++; break;
                default: scanning = false; break;
                }
            }
            string name = key.Substring(start).ToLower();
            if (s_KeyNames == null)
                s_KeyNames = BuildKeyNames();
            int row;
            if (s_KeyNames.TryGetValue(name, out row))
            {
                KeyRow entry = s_KeyRows[row];
                evt.m_KeyCode = (short)entry.keyCode;
                if (entry.character != 0)
                    evt.m_Character = entry.character;
                if (entry.functionKey)
                    evt.m_Modifiers |= (int)EventModifiers.FunctionKey;
                return evt;
            }
            if (name.Length == 1)
            {
                evt.m_Character = char.ToLower(name[0]);
                evt.m_KeyCode = (short)evt.m_Character;
                if (evt.m_Modifiers != 0)
                    evt.m_Character = '\0';
                return evt;
            }
            try
            {
                evt.m_KeyCode = (short)(KeyCode)Enum.Parse(typeof(KeyCode), name, true);
            }
            catch (ArgumentException)
            {
                Debug.LogError(String.Format("Unable to find key name that matches '{0}'", name));
            }
            return evt;
        }

        public override int GetHashCode()
        {
            int hash = 1;
            if (isKey)
                hash = (ushort)m_KeyCode;
            if (isMouse)
                hash = m_MousePosition.GetHashCode();
            return unchecked(hash * 37) | m_Modifiers;
        }

        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || m_Modifiers != other.m_Modifiers)
                return false;
            if (isKey)
                return m_KeyCode == other.m_KeyCode;
            if (isMouse)
                return m_MousePosition == other.m_MousePosition;
            return false;
        }

        public override string ToString()
        {
            if (isKey)
            {
                if (m_Character == '\0')
                    return String.Format("Event:{0}   Modifiers:{1}   KeyCode:{2}", type, modifiers, keyCode);
                return String.Format("Event:" + type + "   Character:" + (int)m_Character + "   Modifiers:" + modifiers +
                                     "   KeyCode:" + keyCode);
            }
            if (isMouse)
                return String.Format("Event: {0}   Position: {1} Modifiers: {2}", type, m_MousePosition, modifiers);
            return "" + type;
        }

        private struct KeyRow
        {
            public string name;
            public int keyCode;
            public char character;
            public bool functionKey;

            public KeyRow(string name, int keyCode, char character, bool functionKey)
            {
                this.name = name;
                this.keyCode = keyCode;
                this.character = character;
                this.functionKey = functionKey;
            }
        }

        // Keypad keys, arrows and the editing block, function keys and a few others.
        private static readonly KeyRow[] s_KeyRows = {
            new KeyRow("keypad0", 256, '0', false),  new KeyRow("keypad1", 257, '1', false),
            new KeyRow("keypad2", 258, '2', false),  new KeyRow("keypad3", 259, '3', false),
            new KeyRow("keypad4", 260, '4', false),  new KeyRow("keypad5", 261, '5', false),
            new KeyRow("keypad6", 262, '6', false),  new KeyRow("keypad7", 263, '7', false),
            new KeyRow("keypad8", 264, '8', false),  new KeyRow("keypad9", 265, '9', false),
            new KeyRow("keypadperiod", 266, '.', false), new KeyRow("keypaddivide", 267, '/', false),
            new KeyRow("keypadminus", 269, '-', false), new KeyRow("keypadplus", 270, '+', false),
            new KeyRow("keypadequals", 272, '=', false), new KeyRow("keypad=", 272, '=', false),
            new KeyRow("keypadenter", 271, '\n', false), new KeyRow("up", 273, '\0', true),
            new KeyRow("down", 274, '\0', true),     new KeyRow("left", 276, '\0', true),
            new KeyRow("right", 275, '\0', true),    new KeyRow("insert", 277, '\0', true),
            new KeyRow("home", 278, '\0', true),     new KeyRow("end", 279, '\0', true),
            new KeyRow("pagedown", 281, '\0', true), new KeyRow("pageup", 280, '\0', true),
            new KeyRow("pgup", 280, '\0', true),     new KeyRow("pgdown", 281, '\0', true),
            new KeyRow("backspace", 8, '\0', true),  new KeyRow("delete", 127, '\0', true),
            new KeyRow("tab", 9, '\0', false),       new KeyRow("f1", 282, '\0', true),
            new KeyRow("f2", 283, '\0', true),       new KeyRow("f3", 284, '\0', true),
            new KeyRow("f4", 285, '\0', true),       new KeyRow("f5", 286, '\0', true),
            new KeyRow("f6", 287, '\0', true),       new KeyRow("f7", 288, '\0', true),
            new KeyRow("f8", 289, '\0', true),       new KeyRow("f9", 290, '\0', true),
            new KeyRow("f10", 291, '\0', true),      new KeyRow("f11", 292, '\0', true),
            new KeyRow("f12", 293, '\0', true),      new KeyRow("f13", 294, '\0', true),
            new KeyRow("f14", 295, '\0', true),      new KeyRow("f15", 296, '\0', true),
            new KeyRow("escape", 27, '\0', false),   new KeyRow("return", 13, '\n', false),
            new KeyRow("space", 32, ' ', false),
        };

        private static Dictionary<string, int> BuildKeyNames()
        {
            Dictionary<string, int> names = new Dictionary<string, int>(49);
            for (int row = 0; row < s_KeyRows.Length; row++)
                names[s_KeyRows[row].name] = row;
            return names;
        }
    }
}
