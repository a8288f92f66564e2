using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // The managed GUI outside the engine's dispatch: events, contents, styles, control IDs and the GUI state calls.
    public static partial class SelfTests
    {
        const BindingFlags kStatic = BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static;
        const BindingFlags kInstance = BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance;

        static object CallGUI(Type type, string name, params object[] arguments)
        {
            MethodInfo found = null;
            foreach (MethodInfo method in type.GetMethods(kStatic))
                if (method.Name == name && method.GetParameters().Length == arguments.Length)
                    found = method;
            try
            {
                return found.Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static string Expect(StringBuilder failures, bool condition, string what)
        {
            if (!condition)
                failures.Append(what).Append("; ");
            return "";
        }

        static Event MakeEvent(EventType type, float x, float y)
        {
            Event evt = new Event();
            evt.type = type;
            evt.mousePosition = new Vector2(x, y);
            return evt;
        }

        // A pass of the managed GUI on the windows' list, as the engine runs one around a script's OnGUI.
        static object WindowIDs()
        {
            return CallGUI(typeof(GUIUtility), "GetInGameWindowsIDList");
        }

        static void BeginPass(Event evt, object ids)
        {
            CallGUI(typeof(GUIUtility), "SetBeginGUIArguments", evt, 0, 0, 0, ids);
            CallGUI(typeof(GUIUtility), "BeginGUI");
        }

        static void EndPass(object ids)
        {
            CallGUI(typeof(GUIUtility), "EndGUI", 0, 0, ids);
        }

        static bool GUIThrows<T>(Action call) where T : Exception
        {
            try
            {
                call();
            }
            catch (T)
            {
                return true;
            }
            return false;
        }

        static string lastLogged = "";

        static void Capture(string condition, string stackTrace, LogType type)
        {
            lastLogged = condition;
        }

        public static string GUIKeyboardEventDescriptions()
        {
            StringBuilder failures = new StringBuilder();
            Event control = Event.KeyboardEvent("^#a");
            Expect(failures, control.keyCode == (KeyCode)97 && control.character == '\0' &&
                                 control.modifiers == (EventModifiers.Control | EventModifiers.Shift),
                   "^#a: " + control);
            Event letter = Event.KeyboardEvent("A");
            Expect(failures, letter.character == 'a' && letter.keyCode == (KeyCode)97 && letter.type == EventType.KeyDown,
                   "A: " + letter);
            Event up = Event.KeyboardEvent("&up");
            Expect(failures, (int)up.keyCode == 273 && up.modifiers == (EventModifiers.Alt | EventModifiers.FunctionKey),
                   "&up: " + up);
            Event enter = Event.KeyboardEvent("return");
            Expect(failures, (int)enter.keyCode == 13 && enter.character == '\n', "return: " + enter);
            Event named = Event.KeyboardEvent("Escape");
            Expect(failures, (int)named.keyCode == 27, "Escape: " + named);
            Application.RegisterLogCallback(Capture);
            lastLogged = "";
            Event shift = Event.KeyboardEvent("#");
            Application.RegisterLogCallback(null);
            Expect(failures, (int)shift.keyCode == 0 && shift.modifiers == EventModifiers.Shift, "#: " + shift);
            Expect(failures, lastLogged.Contains("''"), "# logs the missing key name: '" + lastLogged + "'");
            Event empty = Event.KeyboardEvent("");
            Expect(failures, empty.type == EventType.KeyDown && (int)empty.keyCode == 0, "empty: " + empty);
            return failures.ToString();
        }

        // The current event reads as ignored input while the GUI or its clip is disabled; a control's view too.
        public static string GUIEventTypeFilters()
        {
            StringBuilder failures = new StringBuilder();
            Event evt = MakeEvent(EventType.MouseDown, 500F, 500F);
            Event other = MakeEvent(EventType.MouseDown, 500F, 500F);
            Event.current = evt;
            GUIClip.Begin(evt, evt.type);
            Expect(failures, GUIClip.enabled && evt.type == EventType.MouseDown, "clip enabled");
            GUIClip.Push(new Rect(0F, 0F, 10F, 10F));
            Expect(failures, !GUIClip.enabled, "mouse outside the region");
            Expect(failures, evt.type == EventType.Ignore && other.type == EventType.MouseDown, "down ignored, not current");
            evt.type = EventType.MouseDrag;
            Expect(failures, evt.type == EventType.MouseDrag, "drag kept");
            foreach (EventType stored in Enum.GetValues(typeof(EventType)))
            {
                evt.type = stored;
                Expect(failures, evt.GetTypeForControl(3) == evt.type, "no hot control: " + stored);
            }
            GUIUtility.hotControl = 3;
            evt.type = EventType.MouseDown;
            Expect(failures, evt.GetTypeForControl(3) == EventType.MouseDown && evt.GetTypeForControl(4) == EventType.Ignore,
                   "hot control takes the mouse outside the clip");
            evt.type = EventType.KeyDown;
            Expect(failures, evt.GetTypeForControl(4) == EventType.Ignore, "keys outside the clip");
            evt.type = EventType.Repaint;
            Expect(failures, evt.GetTypeForControl(4) == EventType.Repaint, "repaint for all");
            GUIClip.Pop();
            GUI.enabled = false;
            evt.type = EventType.MouseDown;
            Expect(failures, evt.type == EventType.Ignore && evt.GetTypeForControl(3) == EventType.Ignore, "GUI disabled");
            evt.type = EventType.Repaint;
            Expect(failures, evt.type == EventType.Repaint, "repaint while disabled");
            evt.Use();
            Expect(failures, evt.type == EventType.Used, "used whatever the flags");
            GUI.enabled = true;
            GUIUtility.hotControl = 0;
            GUIClip.End(EventType.Used);
            Event.current = null;
            Expect(failures, evt.isMouse == false && MakeEvent(EventType.MouseUp, 0F, 0F).isMouse, "isMouse");
            return failures.ToString();
        }

        public static string GUIEventEqualityAndText()
        {
            StringBuilder failures = new StringBuilder();
            Event a = MakeEvent(EventType.MouseDown, 1F, 2F);
            Event b = MakeEvent(EventType.MouseDown, 1.000001F, 2F);
            Expect(failures, a.Equals(b) && !a.Equals(null) && !a.Equals("a"), "mouse events equal within the vector tolerance");
            Event k1 = Event.KeyboardEvent("^a");
            Event k2 = Event.KeyboardEvent("^a");
            Expect(failures, k1.Equals(k2) && k1.GetHashCode() == k2.GetHashCode() && !k1.Equals(Event.KeyboardEvent("a")),
                   "key events by code and modifiers");
            Expect(failures, k1.GetHashCode() == ((97 * 37) | 2), "key hash " + k1.GetHashCode());
            Expect(failures, MakeEvent(EventType.Repaint, 0F, 0F).ToString() == "Repaint", "other text");
            Expect(failures, Event.KeyboardEvent("b").ToString().Contains("98"), "key text " + Event.KeyboardEvent("b"));
            return failures.ToString();
        }

        public static string GUIContentHashesAndTemporaries()
        {
            StringBuilder failures = new StringBuilder();
            GUIContent a = new GUIContent("a");
            PropertyInfo hash = typeof(GUIContent).GetProperty("hash", kInstance);
            Expect(failures, (int)hash.GetValue(new GUIContent((string)null), null) == 0 &&
                                 (int)hash.GetValue(new GUIContent(""), null) == 0,
                   "null and empty texts hash to 0");
            Expect(failures, (int)hash.GetValue(a, null) == unchecked("a".GetHashCode() * 37), "a hashes to 37 times its hash");
            a.tooltip = "tip";
            a.image = new Texture2D(2, 2);
            Expect(failures, (int)hash.GetValue(a, null) == unchecked("a".GetHashCode() * 37), "image and tooltip leave it");
            MethodInfo text = typeof(GUIContent).GetMethod("Temp", kStatic, null, new Type[] { typeof(string) }, null);
            GUIContent first = (GUIContent)text.Invoke(null, new object[] { "one" });
            first.tooltip = "kept";
            GUIContent second = (GUIContent)text.Invoke(null, new object[] { "two" });
            Expect(failures, ReferenceEquals(first, second) && second.text == "two" && second.tooltip == "kept",
                   "one shared temporary keeps its tooltip");
            MethodInfo array = typeof(GUIContent).GetMethod("Temp", kStatic, null, new Type[] { typeof(string[]) }, null);
            GUIContent[] none = (GUIContent[])array.Invoke(null, new object[] { new string[0] });
            GUIContent[] withNull = (GUIContent[])array.Invoke(null, new object[] { new string[] { null } });
            Expect(failures, none.Length == 0 && withNull[0].text == null && withNull[0].tooltip == "", "array temporaries");
            GUIContent copy = new GUIContent(a);
            copy.text = "b";
            Expect(failures, a.text == "a" && copy.image == a.image, "a copy is its own");
            Expect(failures, new GUIContent("t", "tip").tooltip == "tip" && new GUIContent("t", "tip").image == null, "tooltip");
            Expect(failures, GUIContent.none.text == "" && GUIContent.none.tooltip == "", "none");
            return failures.ToString();
        }

        public static string GUIStyleFieldsAndCopies()
        {
            StringBuilder failures = new StringBuilder();
            GUIStyle style = new GUIStyle();
            Expect(failures, style.stretchWidth && !style.stretchHeight && style.clipping == TextClipping.Clip &&
                                 style.name == "" && style.padding.left == 0 && style.margin.bottom == 0,
                   "defaults");
            style.wordWrap = true;
            Expect(failures, style.isHeightDependantOnWidth, "word wrap depends on width");
            style.fixedHeight = 10F;
            Expect(failures, !style.isHeightDependantOnWidth, "fixed height");
            style.fixedHeight = 0F;
            style.imagePosition = ImagePosition.ImageOnly;
            Expect(failures, !style.isHeightDependantOnWidth, "image only");
            GUIStyle copy = new GUIStyle(style);
            copy.padding.left = 9;
            Expect(failures, style.padding.left == 0 && copy.padding.left == 9 && copy.wordWrap &&
                                 !ReferenceEquals(copy.normal, style.normal),
                   "a copy owns its parts");
            // The engine's record follows every change: an image-only style measures as its padding.
            Expect(failures, copy.CalcSize(GUIContent.none) == new Vector2(9F, 0F), "record " + copy.CalcSize(GUIContent.none));
            copy.padding = style.padding;
            Expect(failures, copy.CalcSize(GUIContent.none) == Vector2.zero, "setter copies in");
            style.fixedWidth = 30F;
            style.fixedHeight = 20F;
            Expect(failures, style.CalcSize(GUIContent.none) == new Vector2(30F, 20F), "fixed size");
            Expect(failures, ReferenceEquals(GUIStyle.none, GUIStyle.none), "none kept");
            GUIStyle bare = (GUIStyle)FormatterServices.GetUninitializedObject(typeof(GUIStyle));
            Expect(failures, GUIThrows<NullReferenceException>(() => bare.CalcSize(GUIContent.none)) &&
                                 GUIThrows<NullReferenceException>(() => bare.ApplyToCache()),
                   "a style without its record raises");
            return failures.ToString();
        }

        public static string GUICursorBlink()
        {
            StringBuilder failures = new StringBuilder();
            GUISettings settings = new GUISettings();
            Expect(failures, settings.cursorFlashSpeed == 2F, "flash speed " + settings.cursorFlashSpeed);
            MethodInfo color = typeof(GUIStyle).GetMethod("CursorColor", kStatic);
            foreach (float t in new float[] { 0.4F, 1.2F, 2.4F })
            {
                Color c = (Color)color.Invoke(null, new object[] { settings, t });
                bool visible = c == settings.cursorColor;
                Expect(failures, visible == (t != 1.2F), "at " + t + " visible " + visible);
            }
            typeof(GUISettings).GetField("m_CursorFlashSpeed", kInstance).SetValue(settings, 0F);
            Expect(failures, (Color)color.Invoke(null, new object[] { settings, 1.2F }) == settings.cursorColor,
                   "speed 0 always shows it");
            return failures.ToString();
        }

        public static string GUIControlIDsStayStable()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            int[][] passes = { new int[] { 100, 101, 102 }, new int[] { 100, 101, 102 }, new int[] { 100, 555, 101, 102 },
                               new int[] { 100, 555, 101, 102 } };
            int[][] got = new int[passes.Length][];
            for (int p = 0; p < passes.Length; p++)
            {
                BeginPass(MakeEvent(EventType.Layout, 0F, 0F), ids);
                got[p] = Array.ConvertAll(passes[p], hint => GUIUtility.GetControlID(hint, FocusType.Passive));
                EndPass(ids);
            }
            string text = string.Join(" / ", Array.ConvertAll(got, g => string.Join(",", Array.ConvertAll(g, x => x.ToString()))));
            // The same hints give the same IDs; a new control in the middle keeps the IDs of those before it.
            Expect(failures, string.Join(",", Array.ConvertAll(got[0], x => x.ToString())) ==
                                 string.Join(",", Array.ConvertAll(got[1], x => x.ToString())) &&
                                 got[2][0] == got[0][0] && got[2][1] != got[0][1] &&
                                 string.Join(",", Array.ConvertAll(got[2], x => x.ToString())) ==
                                     string.Join(",", Array.ConvertAll(got[3], x => x.ToString())),
                   "IDs " + text);
            Event used = MakeEvent(EventType.MouseDown, 0F, 0F);
            BeginPass(used, ids);
            used.Use();
            Expect(failures, GUIUtility.GetControlID(100, FocusType.Passive) == -1, "a used event gives -1");
            EndPass(ids);
            Expect(failures, Event.current == null && GUIThrows<ArgumentException>(() => { GUISkin s = GUI.skin; }),
                   "EndGUI leaves no pass");
            return failures.ToString();
        }

        public static string GUITabWrapsWithinTheScript()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            int[] controls = new int[3];
            BeginPass(MakeEvent(EventType.Layout, 0F, 0F), ids);
            for (int i = 0; i < 3; i++)
                controls[i] = GUIUtility.GetControlID(200 + i, FocusType.Keyboard);
            EndPass(ids);
            foreach (bool shift in new bool[] { false, true })
            {
                Event tab = Event.KeyboardEvent(shift ? "#tab" : "tab");
                BeginPass(tab, ids);
                for (int i = 0; i < 3; i++)
                    GUIUtility.GetControlID(200 + i, FocusType.Keyboard);
                GUIUtility.keyboardControl = shift ? controls[0] : controls[2];
                CallGUI(typeof(GUIUtility), "HandleTabKey");
                int expected = shift ? controls[2] : controls[0];
                Expect(failures, GUIUtility.keyboardControl == expected,
                       (shift ? "Shift+Tab" : "Tab") + " gave " + GUIUtility.keyboardControl + " for " + expected);
                EndPass(ids);
            }
            GUIUtility.keyboardControl = 0;
            return failures.ToString();
        }

        public class FocusRecorder : IKeyboardControl
        {
            public static string s_Log = "";
            public void KeyboardControlGained() { s_Log += "gained "; }
            public void KeyboardControlLost() { s_Log += "lost "; }
        }

        public static string GUIKeyboardControlGainedAndLost()
        {
            FocusRecorder.s_Log = "";
            GUIUtility.keyboardControl = 0;
            object state = GUIUtility.GetStateObject(typeof(FocusRecorder), 777);
            Expect(new StringBuilder(), ReferenceEquals(state, GUIUtility.GetStateObject(typeof(FocusRecorder), 777)), "");
            GUIUtility.keyboardControl = 777;
            GUIUtility.keyboardControl = 778;
            string log = FocusRecorder.s_Log;
            object replaced = GUIUtility.GetStateObject(typeof(StringBuilder), 777);
            bool swapped = replaced is StringBuilder && GUIUtility.QueryStateObject(typeof(FocusRecorder), 777) == null;
            GUIUtility.keyboardControl = 0;
            return log == "gained lost " && swapped ? "" : "log '" + log + "' swapped " + swapped;
        }

        public static string GUIEndGUICleansUpAfterAThrow()
        {
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            BeginPass(MakeEvent(EventType.Layout, 0F, 0F), ids);
            Event.current = null; // the layout step now throws
            bool threw = GUIThrows<NullReferenceException>(() => CallGUI(typeof(GUIUtility), "EndGUI", 1, 0, ids));
            bool clean = GUIThrows<ArgumentException>(() => { GUISkin s = GUI.skin; }) && Event.current == null &&
                         typeof(GUIUtility).GetField("s_CurrentIDList", kStatic).GetValue(null) == null;
            GUIClip.EndThroughException();
            bool exitGUI = (bool)CallGUI(typeof(GUIUtility), "EndGUIFromException", new ExitGUIException()) &&
                           (bool)CallGUI(typeof(GUIUtility), "EndGUIFromException",
                                         new Exception("outer", new ExitGUIException())) &&
                           !(bool)CallGUI(typeof(GUIUtility), "EndGUIFromException", new Exception("other")) &&
                           !(bool)CallGUI(typeof(GUIUtility), "EndGUIFromException", (Exception)null);
            return threw && clean && exitGUI ? "" : "threw " + threw + " clean " + clean + " exitGUI " + exitGUI;
        }

        public static string GUIStateCalls()
        {
            StringBuilder failures = new StringBuilder();
            PropertyInfo mouseUsed = typeof(GUIUtility).GetProperty("mouseUsed", kStatic);
            bool before = (bool)mouseUsed.GetValue(null, null);
            mouseUsed.SetValue(null, !before, null);
            Expect(failures, (bool)mouseUsed.GetValue(null, null) == before, "mouse used is only recorded in a repaint");
            Expect(failures, !(bool)CallGUI(typeof(GUIUtility), "CurrentScriptHasKeyboardFocus"), "no current script");
            Expect(failures, (bool)typeof(GUI).GetProperty("usePageScrollbars", kStatic).GetValue(null, null), "page scrollbars");
            PropertyInfo blit = typeof(GUI).GetProperty("blitMaterial", kStatic);
            object material = blit.GetValue(null, null);
            Expect(failures, ReferenceEquals(material, blit.GetValue(null, null)), "one blit material");
            Expect(failures, CallGUI(typeof(GUIUtility), "LoadSkin", 0) == null && CallGUI(typeof(GUIUtility), "LoadSkin", 3) == null &&
                                 CallGUI(typeof(GUIUtility), "LoadSkin", -1) == null,
                   "no skins");
            GUIClip.EndThroughException();
            Expect(failures, GUIClip.Clip(new Vector2(3F, 4F)) == Vector2.zero &&
                                 GUIClip.Unclip(new Rect(1F, 2F, 3F, 4F)) == new Rect(0F, 0F, 0F, 0F),
                   "an empty clip stack answers zero");
            GUIUtility.systemCopyBuffer = "copied";
            Expect(failures, GUIUtility.systemCopyBuffer == "copied", "copy buffer");
            GUI.depth = 4;
            Expect(failures, GUI.depth == 4, "depth");
            GUI.depth = 1;
            Type idList = typeof(GUIUtility).Assembly.GetType("VezudEngine.IDList");
            object gone = Activator.CreateInstance(idList, true);
            foreach (string[] call in new string[][] {
                         new string[] { "Reset", "ResetIDx accessing GUI state from destroyed monobehaviour" },
                         new string[] { "GetNext", "CalculateNextFromHintList accessing GUI state from destroyed monobehaviour" },
                         new string[] { "SkipToControlID", "SkipToControlID accessing GUI state from destroyed monobehaviour" } })
            {
                string message = "";
                Event.current = MakeEvent(EventType.Layout, 0F, 0F);
                try
                {
                    MethodInfo method = null;
                    foreach (MethodInfo m in idList.GetMethods(kInstance))
                        if (m.Name == call[0] && (m.GetParameters().Length == 1 || m.GetParameters().Length == 2))
                            method = m;
                    object[] arguments = method.GetParameters().Length == 2 ? new object[] { 0, FocusType.Passive }
                                                                            : new object[] { method.Name == "Reset" ? (object)false : 5 };
                    method.Invoke(gone, arguments);
                }
                catch (TargetInvocationException e)
                {
                    message = e.InnerException is NullReferenceException ? e.InnerException.Message : e.InnerException.ToString();
                }
                Event.current = null;
                Expect(failures, message == call[1], call[0] + ": '" + message + "'");
            }
            return failures.ToString();
        }
    }
}
