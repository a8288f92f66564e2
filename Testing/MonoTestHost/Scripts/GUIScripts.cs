using System;
using System.Runtime.CompilerServices;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // A GUI script that writes each pass it gets ("label:Type" and the mouse of a repaint) and can set its depth,
    // use one event type, take keyboard-navigable control IDs and act on other scripts during a pass.
    public class GUIRecorder : MonoBehaviour
    {
        public static StringBuilder s_Log = new StringBuilder();
        // During the first pass of this recorder's choosing: disable, destroy the game object of, or add a
        // recorder beside, s_Target.
        public static string s_Action = "";
        public static GUIRecorder s_Actor;
        public static GUIRecorder s_Target;
        public static int[] s_LastIDs = new int[0];
        // When not -1, each Repaint records the state a control of ID 5 over (0, 0, 100, 100) is drawn in with
        // this hot control: "[hover active]".
        public static int s_StateProbeHot = -1;

        public string label = "?";
        public bool setsDepth;
        public int depth;
        public int useType = -1;
        public int controls;
        public bool recordDepth;
        public bool throwExitGUI;
        public bool throwOther;

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetEnabled(object behaviour, bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DestroyGameObject(object behaviour);

        public static string TakeLog()
        {
            string text = s_Log.ToString();
            s_Log.Length = 0;
            return text;
        }

        public static string Reset()
        {
            s_Log.Length = 0;
            s_Action = "";
            s_Actor = null;
            s_Target = null;
            s_LastIDs = new int[0];
            s_StateProbeHot = -1;
            GUIUtility.keyboardControl = 0;
            GUIUtility.hotControl = 0;
            return "";
        }

        public static void Setup(GUIRecorder recorder, string label, bool setsDepth, int depth, int useType,
                                 int controls)
        {
            recorder.label = label;
            recorder.setsDepth = setsDepth;
            recorder.depth = depth;
            recorder.useType = useType;
            recorder.controls = controls;
        }

        public static void Flags(GUIRecorder recorder, bool recordDepth, bool throwExitGUI, bool throwOther)
        {
            recorder.recordDepth = recordDepth;
            recorder.throwExitGUI = throwExitGUI;
            recorder.throwOther = throwOther;
        }

        public static void Act(GUIRecorder actor, string action, GUIRecorder target)
        {
            s_Actor = actor;
            s_Action = action;
            s_Target = target;
        }

        public static void ProbeStateWithHotControl(int hot)
        {
            s_StateProbeHot = hot;
        }

        static void RecordState()
        {
            GUIUtility.hotControl = s_StateProbeHot;
            object[] arguments = { new Rect(0F, 0F, 100F, 100F), 5, false, false, false };
            typeof(GUIStyle).GetMethod("ChooseState", System.Reflection.BindingFlags.NonPublic |
                                                          System.Reflection.BindingFlags.Static).Invoke(null, arguments);
            GUIUtility.hotControl = 0;
            s_Log.Append("[" + arguments[2] + " " + arguments[3] + "] ");
        }

        // Sets one of the GUI's three colours to red after the per-pass reset; with -1, disables the GUI instead.
        public static void SetColour(int which)
        {
            typeof(GUI).GetMethod("ResetGlobalState", System.Reflection.BindingFlags.NonPublic |
                                                          System.Reflection.BindingFlags.Static).Invoke(null, null);
            Color red = new Color(1F, 0F, 0F, 1F);
            if (which == 0)
                GUI.color = red;
            else if (which == 1)
                GUI.backgroundColor = red;
            else if (which == 2)
                GUI.contentColor = red;
            else if (which == -1)
                GUI.enabled = false;
        }

        public static int KeyboardControl()
        {
            return GUIUtility.keyboardControl;
        }

        public static string LastIDs()
        {
            return string.Join(" ", Array.ConvertAll(s_LastIDs, i => i.ToString()));
        }

        void OnGUI()
        {
            Event evt = Event.current;
            if (recordDepth)
                s_Log.Append(label + ".depth=" + GUI.depth + " ");
            if (setsDepth)
                GUI.depth = depth;
            s_Log.Append(label + ":" + evt.type);
            if (evt.type == EventType.Repaint)
                s_Log.Append("@" + evt.mousePosition.x + "," + evt.mousePosition.y);
            s_Log.Append(' ');
            if (evt.type == EventType.Repaint && s_StateProbeHot != -1)
                RecordState();
            if (controls > 0)
            {
                int[] ids = new int[controls];
                for (int i = 0; i < controls; i++)
                    ids[i] = GUIUtility.GetControlID(FocusType.Keyboard);
                s_LastIDs = ids;
            }
            if (s_Actor == this && s_Action != "")
            {
                string action = s_Action;
                s_Action = "";
                if (action == "disable")
                    SetEnabled(s_Target, false);
                else if (action == "destroy")
                    DestroyGameObject(s_Target);
                else if (action == "add")
                    Setup(s_Target.gameObject.AddComponent<GUIRecorder>(), "new", false, 0, -1, 0);
            }
            if (throwExitGUI)
                GUIUtility.ExitGUI();
            if (throwOther)
                throw new InvalidOperationException("the GUI code failed");
            if ((int)evt.type == useType)
                evt.Use();
        }
    }
}
