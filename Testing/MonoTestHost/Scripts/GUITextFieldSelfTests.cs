using System;
using System.Reflection;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // Text and password fields over the on-screen keyboard, pass by pass as the engine runs them.
    public static partial class SelfTests
    {
        static readonly Rect s_FirstField = new Rect(10F, 10F, 100F, 20F);
        static readonly Rect s_SecondField = new Rect(10F, 40F, 100F, 20F);

        static string s_FieldResult;

        // One pass over the two fields; the second field keeps at most two characters.
        static void FieldPass(object ids, EventType type, Rect touched, string first, string second)
        {
            Event evt = MakeEvent(type, touched.x + touched.width / 2F, touched.y + touched.height / 2F);
            BeginPass(evt, ids);
            try
            {
                GUIStyle style = new GUIStyle();
                s_FieldResult = GUI.TextField(s_FirstField, first, style) + "|" + GUI.TextField(s_SecondField, second, 2, new GUIStyle());
            }
            finally
            {
                EndPass(ids);
            }
        }

        // Leaves no field following a keyboard for the tests after this one.
        internal static void ReleaseFieldKeyboard()
        {
            TextEditor state = FieldState(GUI.s_HotTextField);
            if (state != null)
                state.keyboardOnScreen = null;
            GUIUtility.hotControl = 0;
            GUI.s_HotTextField = -1;
        }

        static TextEditor FieldState(int id)
        {
            return (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), id);
        }

        static string SharedTemporaryText()
        {
            object temporary = typeof(GUIContent).GetField("s_Text", kStatic).GetValue(null);
            return ((GUIContent)temporary).text;
        }

        public static string GUITextFieldsFollowTheKeyboard()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            try
            {
                // The maximum length cuts the text whatever the event.
                foreach (EventType type in new EventType[] { EventType.Layout, EventType.Repaint, EventType.KeyDown })
                {
                    FieldPass(ids, type, new Rect(500F, 500F, 1F, 1F), "hello", "abcdef");
                    Expect(failures, s_FieldResult == "hello|ab", type + ": " + s_FieldResult);
                }
                // A touch opens the keyboard with the field's text and takes the event.
                Event down = MakeEvent(EventType.MouseDown, 20F, 20F);
                BeginPass(down, ids);
                GUI.TextField(s_FirstField, "hello", new GUIStyle());
                int first = GUI.s_HotTextField;
                EndPass(ids);
                TouchScreenKeyboard keyboard = FieldState(first).keyboardOnScreen;
                Expect(failures, down.type == EventType.Used && keyboard != null && keyboard.text == "hello" &&
                                     GUIUtility.keyboardControl == first,
                       "the touch opened the keyboard");
                keyboard.text = "hello you";
                FieldPass(ids, EventType.Repaint, new Rect(500F, 500F, 1F, 1F), "hello", "wo");
                Expect(failures, s_FieldResult == "hello you|wo", "the keyboard's text shows: " + s_FieldResult);
                // The second field takes the keyboard over; the first stops following it.
                FieldPass(ids, EventType.MouseDown, s_SecondField, "hello you", "wo");
                int second = GUI.s_HotTextField;
                Expect(failures, second != first && FieldState(first).keyboardOnScreen == null &&
                                     FieldState(second).keyboardOnScreen != null,
                       "taken over");
                FieldState(second).keyboardOnScreen.text = "abcde";
                FieldPass(ids, EventType.Repaint, new Rect(500F, 500F, 1F, 1F), "hello you", "wo");
                Expect(failures, s_FieldResult == "hello you|ab", "five characters shown as two: " + s_FieldResult);
                // Done: the last text, the changed flag, no keyboard.
                TouchScreenKeyboard open = FieldState(second).keyboardOnScreen;
                open.text = "xy";
                open.active = false;
                Event repaint = MakeEvent(EventType.Repaint, 500F, 500F);
                BeginPass(repaint, ids);
                string last = GUI.TextField(s_FirstField, "hello you", new GUIStyle()) + "|" +
                              GUI.TextField(s_SecondField, "wo", 2, new GUIStyle());
                bool changed = GUI.changed;
                EndPass(ids);
                Expect(failures, last == "hello you|xy" && changed && FieldState(second).keyboardOnScreen == null,
                       "done: " + last + " changed " + changed);
            }
            finally
            {
                ReleaseFieldKeyboard();
            }
            return failures.ToString();
        }

        static string PasswordPass(object ids, EventType type, out bool changed)
        {
            BeginPass(MakeEvent(type, 20F, 20F), ids);
            try
            {
                GUI.changed = false;
                string result = GUI.PasswordField(s_FirstField, "abc", '*', new GUIStyle());
                changed = GUI.changed;
                return result;
            }
            finally
            {
                EndPass(ids);
            }
        }

        public static string GUIPasswordFieldsMaskTheirText()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            try
            {
                bool changed;
                string layout = PasswordPass(ids, EventType.Layout, out changed);
                Expect(failures, layout == "abc" && SharedTemporaryText() == "abc" && !changed, "layout: " + layout);
                string repaint = PasswordPass(ids, EventType.Repaint, out changed);
                Expect(failures, repaint == "abc" && SharedTemporaryText() == "***" && !changed,
                       "repaint: " + repaint + " shows " + SharedTemporaryText());
                PasswordPass(ids, EventType.MouseDown, out changed);
                TouchScreenKeyboard keyboard = FieldState(GUI.s_HotTextField).keyboardOnScreen;
                Expect(failures, keyboard != null && keyboard.text == "abc", "the keyboard opens on the password");
                keyboard.text = "abcd";
                string typing = PasswordPass(ids, EventType.Repaint, out changed);
                Expect(failures, typing == "abc" && !changed, "while typing: " + typing);
                keyboard.active = false;
                string finished = PasswordPass(ids, EventType.Repaint, out changed);
                Expect(failures, finished == "abcd" && changed, "finished: " + finished + " changed " + changed);
            }
            finally
            {
                ReleaseFieldKeyboard();
            }
            return failures.ToString();
        }
    }

    // Opens the keyboard from one kind of field, for the engine side to look at the keyboard's options.
    public static class TextFieldKeyboardProbe
    {
        public static string Touch(int kind)
        {
            IDList ids = GUIUtility.GetInGameWindowsIDList();
            Rect field = new Rect(0F, 0F, 50F, 20F);
            Event evt = new Event();
            evt.type = EventType.MouseDown;
            evt.mousePosition = new Vector2(10F, 10F);
            GUIUtility.SetBeginGUIArguments(evt, 0, 0, 0, ids);
            GUIUtility.BeginGUI();
            try
            {
                switch (kind)
                {
                case 0: GUI.TextField(field, "one", new GUIStyle()); break;
                case 1: GUI.TextField(field, "two", 5, new GUIStyle()); break;
                case 2: GUI.TextArea(field, "three", new GUIStyle()); break;
                case 3: GUI.TextArea(field, "four", 5, new GUIStyle()); break;
                case 4: GUI.PasswordField(field, "five", '*', new GUIStyle()); break;
                }
            }
            finally
            {
                GUIUtility.EndGUI(0, 0, ids);
                SelfTests.ReleaseFieldKeyboard();
            }
            return evt.type == EventType.Used ? "" : "the touch was not used";
        }
    }
}
