namespace VezudEngine
{
    // A control registered under a name: its window, its ID and its script.
    internal sealed class NamedControl
    {
        internal int windowID;
        internal int ID;
        internal int scriptInstanceID;

        internal NamedControl(int controlID)
        {
            windowID = GUI.currentWindowID;
            ID = controlID;
            scriptInstanceID = GUIUtility.GetCurrentScriptInstanceID();
        }

        internal void Focus()
        {
            GUIUtility.keyboardControl = ID;
            GUI.FocusWindowOf(windowID);
            GUIUtility.SetKeyboardScriptInstanceID(scriptInstanceID);
        }
    }
}
