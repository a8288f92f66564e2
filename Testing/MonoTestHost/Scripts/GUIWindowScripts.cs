using VezudEngine;

namespace VezudTests
{
    // A script with one in-game window that can be dragged anywhere; it keeps the rectangle the window returns and
    // writes the events its window function gets.
    public class GUIWindowOwner : MonoBehaviour
    {
        public static Rect s_Rect;
        public static string s_Log = "";

        public static string Reset()
        {
            s_Rect = new Rect(10F, 10F, 100F, 80F);
            s_Log = "";
            GUI.WindowList.s_Current = new GUI.WindowList();
            GUI.s_InGameWindows = null;
            GUI.s_FocusedWindow = -1;
            GUIUtility.hotControl = 0;
            return "";
        }

        public static string Rect()
        {
            return s_Rect.x + "," + s_Rect.y + " " + s_Rect.width + "x" + s_Rect.height;
        }

        public static string TakeLog()
        {
            string log = s_Log;
            s_Log = "";
            return log;
        }

        void OnGUI()
        {
            s_Rect = GUI.Window(7, s_Rect, Contents, GUIContent.none, GUIStyle.none);
        }

        static void Contents(int id)
        {
            s_Log += Event.current.type + " ";
            GUI.DragWindow();
        }
    }
}
