namespace VezudEngine
{
    // Text fields, text areas and password fields. There is no editing in place: a touch opens the on-screen
    // keyboard with the field's text, and each Repaint shows the keyboard's text until the keyboard is done.
    public partial class GUI
    {
        public static string TextField(Rect position, string text)
        {
            return DoTextFieldOf(position, GUIContent.Temp(text), false, -1, skin.textField);
        }

        public static string TextField(Rect position, string text, int maxLength)
        {
            return DoTextFieldOf(position, GUIContent.Temp(text), false, maxLength, skin.textField);
        }

        public static string TextField(Rect position, string text, GUIStyle style)
        {
            return DoTextFieldOf(position, GUIContent.Temp(text), false, -1, style);
        }

        // Opens a multi-line keyboard, as it always has; scripts rely on it.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextFieldOf(position, GUIContent.Temp(text), true, maxLength, style);
        }

        public static string TextArea(Rect position, string text)
        {
            return DoTextFieldOf(position, GUIContent.Temp(text), true, -1, skin.textArea);
        }

        public static string TextArea(Rect position, string text, int maxLength)
        {
            return DoTextFieldOf(position, GUIContent.Temp(text), true, maxLength, skin.textArea);
        }

        public static string TextArea(Rect position, string text, GUIStyle style)
        {
            return DoTextFieldOf(position, GUIContent.Temp(text), true, -1, style);
        }

        // Opens a single-line keyboard, as it always has; scripts rely on it.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextFieldOf(position, GUIContent.Temp(text), false, maxLength, style);
        }

        public static string TextArea(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            return DoTextFieldOf(position, GUIContent.Temp(content.text, content.image), false, maxLength, style);
        }

        private static string DoTextFieldOf(Rect position, GUIContent content, bool multiline, int maxLength,
                                            GUIStyle style)
        {
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            DoTextField(position, id, content, multiline, maxLength, style);
            return content.text;
        }

        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }

        // Shows and draws the mask; the result is the keyboard's text once it is done, else the password.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            EventType type = Event.current.type;
            string shown = type == EventType.Repaint || type == EventType.MouseDown
                               ? "".PadRight(password.Length, maskChar)
                               : password;
            GUIContent content = GUIContent.Temp(shown);
            bool wasChanged = changed;
            changed = false;
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            DoTextField(position, id, content, false, maxLength, style, password, maskChar);
            string result = changed ? content.text : password;
            changed = changed || wasChanged;
            return result;
        }

        internal static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                         GUIStyle style)
        {
            DoTextField(position, id, content, multiline, maxLength, style, null);
        }

        internal static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                         GUIStyle style, string secureText)
        {
            DoTextField(position, id, content, multiline, maxLength, style, secureText, '*');
        }

        // The core every field shares; the content's text is updated in place. With secure text (a password) the
        // keyboard opens secure and the field draws the mask character for each character.
        internal static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                         GUIStyle style, string secureText, char maskChar)
        {
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
            GUIUtility.CheckOnGUI();
            TextEditor editor = (TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), id);
            editor.content.text = content.text;
            editor.SaveBackup();
            editor.position = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.controlID = id;
            editor.ClampPos();
            Event evt = Event.current;
            switch (evt.type)
            {
            case EventType.MouseDown:
                if (!position.Contains(evt.mousePosition))
                    break;
                GUIUtility.hotControl = id;
                // The field that had the keyboard lets go of it; the keyboard itself stays open for this one.
                if (s_HotTextField != -1 && s_HotTextField != id)
                    ((TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), s_HotTextField)).keyboardOnScreen = null;
                s_HotTextField = id;
                if (GUIUtility.keyboardControl != id)
                    GUIUtility.keyboardControl = id;
                editor.keyboardOnScreen = TouchScreenKeyboard.Open(secureText != null ? secureText : content.text,
                                                                   TouchScreenKeyboardType.Default, true, multiline,
                                                                   secureText != null);
                evt.Use();
                break;
            case EventType.Repaint:
                if (editor.keyboardOnScreen != null)
                {
                    content.text = editor.keyboardOnScreen.text;
                    if (maxLength >= 0 && content.text.Length > maxLength)
                        content.text = content.text.Substring(0, maxLength);
                    if (editor.keyboardOnScreen.done)
                    {
                        editor.keyboardOnScreen = null;
                        changed = true;
                    }
                }
                if (secureText != null)
                    style.Draw(position, new GUIContent("".PadRight(content.text.Length, maskChar)), id, false);
                else
                    style.Draw(position, content, id, false);
                break;
            }
        }
    }
}
