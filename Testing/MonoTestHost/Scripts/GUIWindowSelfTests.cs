using System;
using System.Collections.Generic;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // In-game windows over the engine's order of calls: the windows step, the script's pass registering the
    // windows, and the windows' turn at the end of that pass.
    public static partial class SelfTests
    {
        static string s_WindowsRan = "";
        static Rect s_Returned;

        static void WindowFunction(int id)
        {
            s_WindowsRan += id + " ";
            GUI.DragWindow();
        }

        // One event: the windows step first; when it did not use the event, the script's pass.
        static bool WindowEvent(EventType type, float x, float y, Action gui)
        {
            IDList ids = GUIUtility.GetInGameWindowsIDList();
            Event evt = MakeEvent(type, x, y);
            GUIUtility.SetBeginGUIArguments(evt, 0, 0, 0, ids);
            GUI.BeginWindows(0, ids, 0);
            if (evt.type == EventType.Used)
                return true;
            GUIUtility.SetBeginGUIArguments(evt, 0, 4100, 1, ids);
            GUIUtility.BeginGUI();
            try
            {
                gui();
            }
            finally
            {
                GUIUtility.EndGUI(1, 1, ids);
            }
            return false;
        }

        static Action Windows(params int[] idsAndPlaces)
        {
            return () => {
                for (int i = 0; i < idsAndPlaces.Length; i += 3)
                {
                    Rect r = new Rect(idsAndPlaces[i + 1], idsAndPlaces[i + 2], 100F, 80F);
                    Rect got = GUI.Window(idsAndPlaces[i], r, WindowFunction, GUIContent.none, GUIStyle.none);
                    if (idsAndPlaces[i] == 1)
                        s_Returned = got;
                }
            };
        }

        static string Depths()
        {
            List<string> order = new List<string>();
            foreach (GUI.WindowRecord record in GUI.GetSortedWindows())
                order.Add(record.id + "@" + record.depth);
            return string.Join(" ", order.ToArray());
        }

        public static string GUIWindowsRegisterFocusAndDrag()
        {
            StringBuilder failures = new StringBuilder();
            GUI.WindowList.s_Current = new GUI.WindowList();
            GUI.s_InGameWindows = null;
            GUIUtility.hotControl = 0;
            // Window 1 at (0, 0), window 2 over it at (50, 40); 2 was registered last, so it is further back.
            Action both = Windows(1, 0, 0, 2, 50, 40);
            WindowEvent(EventType.Layout, 0F, 0F, both);
            Expect(failures, Depths() == "1@0 2@1", "registered: " + Depths());

            s_WindowsRan = "";
            WindowEvent(EventType.Repaint, 0F, 0F, both);
            Expect(failures, s_WindowsRan == "2 1 ", "drawn back to front: " + s_WindowsRan);

            // A press where both overlap goes to the front one only; one on the back one brings it forward.
            s_WindowsRan = "";
            bool used = WindowEvent(EventType.MouseDown, 140F, 70F, both);
            Expect(failures, used && s_WindowsRan == "2 " && GUI.s_FocusedWindow == 2 && Depths() == "2@0 1@1",
                   "a press on the back window: " + s_WindowsRan + " focus " + GUI.s_FocusedWindow + " " + Depths());
            WindowEvent(EventType.MouseUp, 140F, 70F, both);
            s_WindowsRan = "";
            WindowEvent(EventType.Repaint, 0F, 0F, both);
            Expect(failures, s_WindowsRan == "1 2 ", "the front one drawn last: " + s_WindowsRan);

            s_WindowsRan = "";
            used = WindowEvent(EventType.MouseDown, 400F, 400F, both);
            Expect(failures, !used && s_WindowsRan == "" && GUI.s_FocusedWindow == -1,
                   "a press outside: " + s_WindowsRan + " focus " + GUI.s_FocusedWindow);

            GUI.s_FocusedWindow = 1;
            s_WindowsRan = "";
            WindowEvent(EventType.KeyDown, 0F, 0F, both);
            Expect(failures, s_WindowsRan == "1 ", "keys go to the focused window: " + s_WindowsRan);

            // A drag anywhere on window 1 (the drag area covers it all) moves it; the script sees it once.
            WindowEvent(EventType.MouseDown, 90F, 30F, both);
            WindowEvent(EventType.MouseDrag, 120F, 45F, both);
            WindowEvent(EventType.MouseUp, 120F, 45F, both);
            WindowEvent(EventType.Layout, 0F, 0F, both);
            Rect first = s_Returned;
            WindowEvent(EventType.Layout, 0F, 0F, both);
            Expect(failures, first == new Rect(30F, 15F, 100F, 80F) && s_Returned == new Rect(0F, 0F, 100F, 80F),
                   "the dragged rectangle once: " + first + " then " + s_Returned);
            Expect(failures, GUIUtility.hotControl == 0, "the drag let go");

            // Repaint leaves the windows step untouched; a window not registered is gone at the next Layout.
            GUI.s_FocusedWindow = 1;
            WindowEvent(EventType.Repaint, 0F, 0F, Windows(1, 0, 0));
            Expect(failures, GUI.WindowList.s_Current.windows.Count == 2, "repaint keeps both");
            WindowEvent(EventType.Layout, 0F, 0F, Windows(1, 0, 0));
            Expect(failures, GUI.WindowList.s_Current.windows.Count == 1 && GUI.WindowList.s_Current.windows[1] != null,
                   "unregistered window forgotten: " + GUI.WindowList.s_Current.windows.Count);

            string logged = "";
            Application.LogCallback capture = (condition, trace, type) => logged = condition;
            Application.RegisterLogCallback(capture);
            LayoutPass(4101, EventType.Repaint, () => GUI.DragWindow());
            Application.RegisterLogCallback(null);
            Expect(failures, logged.Contains("window function"), "DragWindow outside a window: '" + logged + "'");
            return failures.ToString();
        }

        // A laid-out window places its contents inside its style's padding, in its own coordinates, and a laid-out
        // button is pressed like any other.
        public static string GUILayoutControlsInAWindow()
        {
            StringBuilder failures = new StringBuilder();
            GUI.WindowList.s_Current = new GUI.WindowList();
            GUI.s_InGameWindows = null;
            GUIUtility.hotControl = 0;
            GUIStyle frame = new GUIStyle();
            frame.padding.left = 5;
            frame.padding.top = 20;
            GUIStyle label = Sized(30F, 10F, 0, 0, 0, 0);
            GUIStyle button = Sized(40F, 12F, 0, 0, 4, 0);
            Rect labelRect = new Rect(), buttonRect = new Rect();
            int pressed = 0;
            GUI.WindowFunction contents = id => {
                GUILayout.Label("Window", label);
                labelRect = GUILayoutUtility.current.topLevel.cursor > 0
                                ? ((GUILayoutEntry)GUILayoutUtility.current.topLevel.entries[0]).rect
                                : labelRect;
                if (GUILayout.Button("Press", button))
                    pressed++;
                if (Event.current.type == EventType.Repaint)
                    buttonRect = ((GUILayoutEntry)GUILayoutUtility.current.topLevel.entries[1]).rect;
            };
            Action gui = () => GUILayout.DoWindow(3, new Rect(60F, 50F, 100F, 80F), contents, GUIContent.none, frame, null);
            WindowEvent(EventType.Layout, 0F, 0F, gui);
            WindowEvent(EventType.Repaint, 0F, 0F, gui);
            Expect(failures, labelRect == new Rect(5F, 20F, 30F, 10F) && buttonRect == new Rect(5F, 34F, 40F, 12F),
                   "contents inside the padding: " + labelRect + " " + buttonRect);
            GUI.WindowRecord record = GUI.WindowList.s_Current.Get(3);
            Expect(failures, record.rect == new Rect(60F, 50F, 100F, 80F), "the window keeps its size: " + record.rect);
            WindowEvent(EventType.Layout, 0F, 0F, gui);
            WindowEvent(EventType.MouseDown, 70F, 90F, gui);
            WindowEvent(EventType.Layout, 0F, 0F, gui);
            WindowEvent(EventType.MouseUp, 70F, 90F, gui);
            Expect(failures, pressed == 1, "the laid-out button pressed " + pressed + " times");
            return failures.ToString();
        }
    }
}