namespace VezudEngine
{
    // The automatic layout of a script's GUI; its caches and passes are still to come.
    public class GUILayoutUtility
    {
        // Starts a script's layout for a GUI pass.
        internal static void Begin(int instanceID)
        {
        }

        // Lays out what the layout event recorded.
        internal static void Layout()
        {
        }

        // Picks the layout cache of a script or of the windows.
        internal static void SelectIDList(int instanceID, bool isWindow)
        {
        }
    }
}
