using System;
using System.Collections;
using System.Reflection;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // Skins and the GUI's shared state: lookups by name, the run-time skin, the error style, the initial state,
    // tooltips across the per-pass reset and the skin's fallback.
    public static partial class SelfTests
    {
        static readonly string[] kBuiltinStyles = {
            "box", "button", "toggle", "label", "textField", "textArea", "window", "horizontalSlider",
            "horizontalSliderThumb", "verticalSlider", "verticalSliderThumb", "horizontalScrollbar",
            "horizontalScrollbarThumb", "horizontalScrollbarLeftButton", "horizontalScrollbarRightButton",
            "verticalScrollbar", "verticalScrollbarThumb", "verticalScrollbarUpButton", "verticalScrollbarDownButton",
            "scrollView" };
        static readonly int[] kBuiltinKeyLengths = { 3, 6, 6, 5, 9, 8, 6, 16, 21, 14, 19, 19, 24, 29, 30, 17, 22, 25, 27, 10 };

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void RegisterSkinScript();

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void ReleaseSkinScript();

        // Destroys a skin of NewSkin and the script made for it, which an assembly reload would find left over.
        static void DropSkin(GUISkin skin)
        {
            VezudEngine.Object.DestroyImmediate(skin);
            ReleaseSkinScript();
        }

        static GUISkin NewSkin()
        {
            RegisterSkinScript();
            return ScriptableObject.CreateInstance<GUISkin>();
        }

        static GUIStyle NamedStyle(string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            return style;
        }

        static void SetCustomStyles(GUISkin skin, GUIStyle[] styles)
        {
            typeof(GUISkin).GetField("m_CustomStyles", kInstance).SetValue(skin, styles);
        }

        static GUIStyle BuiltinStyle(GUISkin skin, string field)
        {
            return (GUIStyle)typeof(GUISkin).GetProperty(field).GetValue(skin, null);
        }

        // A skin made at run time: one null custom style, default settings, 20 plain styles named by their keys.
        public static string GUISkinMadeAtRunTime()
        {
            StringBuilder failures = new StringBuilder();
            GUISkin skin = NewSkin();
            Expect(failures, skin.customStyles.Length == 1 && skin.customStyles[0] == null, "one null custom style");
            Expect(failures, skin.settings.cursorFlashSpeed == 2F && skin.settings.doubleClickSelectsWord &&
                                 skin.settings.cursorColor == Color.white &&
                                 skin.settings.selectionColor == new Color(0.5F, 0.5F, 1F, 1F),
                   "default settings, flash speed " + skin.settings.cursorFlashSpeed);
            Expect(failures, skin.box == null, "no styles before the first lookup");
            Expect(failures, skin.FindStyle("label") != null, "label");
            ArrayList seen = new ArrayList();
            for (int i = 0; i < kBuiltinStyles.Length; i++)
            {
                GUIStyle style = BuiltinStyle(skin, kBuiltinStyles[i]);
                string key = kBuiltinStyles[i].ToLower();
                Expect(failures, style != null && !seen.Contains(style) && style.name == key &&
                                     key.Length == kBuiltinKeyLengths[i] && ReferenceEquals(skin.FindStyle(key), style) &&
                                     style.normal.background == null && style.margin.left == 0,
                       "plain style " + kBuiltinStyles[i]);
                seen.Add(style);
            }
            GUISettings settings = new GUISettings();
            FieldInfo speed = typeof(GUISettings).GetField("m_CursorFlashSpeed", kInstance);
            foreach (float[] c in new float[][] { new float[] { -1F, 2F }, new float[] { 0F, 0F }, new float[] { 0.5F, 0.5F },
                                                  new float[] { float.NaN, 2F } })
            {
                speed.SetValue(settings, c[0]);
                Expect(failures, settings.cursorFlashSpeed == c[1], "flash speed " + c[0] + " reads " + settings.cursorFlashSpeed);
            }
            DropSkin(skin);
            return failures.ToString();
        }

        // Lookups lower-case the query; custom styles go by their own lower-cased names and shadow built-in keys;
        // a missing name gives null, or the one error style with a warning.
        public static string GUISkinFindsStylesByName()
        {
            StringBuilder failures = new StringBuilder();
            GUISkin skin = NewSkin();
            GUIStyle fancy = NamedStyle("Fancy");
            GUIStyle shadow = NamedStyle("BUTTON");
            GUIStyle later = NamedStyle("fancy");
            SetCustomStyles(skin, new GUIStyle[] { fancy, null, shadow, NamedStyle("Other"), later });
            object[][] cases = {
                new object[] { "BOX", "box" }, new object[] { "Label", "label" },
                new object[] { "horizontalScrollbarRightButton", "horizontalScrollbarRightButton" },
                new object[] { "button", shadow }, new object[] { "Button", shadow },
                new object[] { "FANCY", later }, new object[] { "other", "Other" }, new object[] { "missing", null } };
            foreach (object[] c in cases)
            {
                GUIStyle found = skin.FindStyle((string)c[0]);
                object expected = c[1];
                if (expected is string)
                    expected = (string)expected == "Other" ? skin.customStyles[3] : BuiltinStyle(skin, (string)expected);
                Expect(failures, ReferenceEquals(found, expected), "'" + c[0] + "' found " + found);
            }
            Expect(failures, skin.button != shadow && skin.button.name == "button", "the built-in field stays");

            Application.RegisterLogCallback(Capture);
            lastLogged = "";
            GUIStyle error = skin.GetStyle("nothing here");
            string warning = lastLogged;
            lastLogged = "";
            GUIStyle again = skin.GetStyle("Nothing Here");
            Application.RegisterLogCallback(null);
            Expect(failures, error != null && ReferenceEquals(error, again) && error.stretchHeight &&
                                 error.normal.textColor == new Color(1F, 0F, 0F, 1F),
                   "one red error style");
            Expect(failures, warning.Contains("nothing here") && lastLogged.Contains("Nothing Here"), "warnings: " + warning);
            Expect(failures, ReferenceEquals(skin.GetStyle("fancy"), later), "GetStyle finds");

            // Built once: a style added later is not found.
            skin.customStyles[1] = NamedStyle("late");
            Expect(failures, skin.FindStyle("late") == null, "the cache is not rebuilt");

            VezudEngine.Object.DestroyImmediate(skin);
            Application.RegisterLogCallback(Capture);
            lastLogged = "";
            GUIStyle gone = skin.FindStyle("box");
            Application.RegisterLogCallback(null);
            Expect(failures, gone == null && lastLogged.Contains("NULL"), "a destroyed skin: '" + lastLogged + "'");
            ReleaseSkinScript();
            return failures.ToString();
        }

        // The state the class initialiser sets that no pass changes.
        public static string GUIStateInitialValues()
        {
            StringBuilder failures = new StringBuilder();
            Func<string, object> field = name => typeof(GUI).GetField(name, kStatic).GetValue(null);
            Expect(failures, (float)field("scrollStepSize") == 10F && (int)field("s_HotTextField") == -1 &&
                                 (int)field("s_FocusedWindow") == -1 && !(bool)field("s_WindowOrderChanged") &&
                                 ((Stack)field("s_ScrollViewStates")).Count == 0,
                   "initial values");
            ArrayList hints = new ArrayList();
            foreach (string name in new string[] { "s_BoxHash", "s_ButtonHash", "s_RepeatButtonHash", "s_ToggleHash",
                                                   "s_ButtonGridHash", "s_SliderHash", "s_BeginGroupHash", "s_ScrollviewHash" })
            {
                int hint = (int)field(name);
                Expect(failures, !hints.Contains(hint) && hint != 0, "hint " + name);
                hints.Add(hint);
            }
            DateTime next = (DateTime)typeof(GUI).GetProperty("nextScrollStepTime", kStatic).GetValue(null, null);
            Expect(failures, next <= DateTime.Now && next > DateTime.Now.AddHours(-1), "next scroll step " + next);
            Expect(failures, new GUI() != null, "a GUI object");
            return failures.ToString();
        }

        static string MouseTooltip()
        {
            return (string)typeof(GUI).GetProperty("mouseTooltip", kStatic).GetValue(null, null);
        }

        // The mouse tooltip beats the script's, which beats the last hovered; the reset clears the first two and a
        // new pass the last one too.
        public static string GUITooltipPrecedenceAcrossTheReset()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            MethodInfo reset = typeof(GUI).GetMethod("ResetGlobalState", kStatic);
            MethodInfo mouse = typeof(GUI).GetMethod("SetMouseTooltip", kStatic);
            GUI.tooltip = "script";
            Expect(failures, GUI.tooltip == "script" && MouseTooltip() == "script", "set writes all three");
            reset.Invoke(null, null);
            Expect(failures, GUI.tooltip == "script" && MouseTooltip() == "", "the last hovered one stays");
            mouse.Invoke(null, new object[] { "hover", new Rect(1F, 2F, 3F, 4F) });
            Expect(failures, GUI.tooltip == "hover", "the mouse tooltip first");
            GUI.tooltip = "script";
            mouse.Invoke(null, new object[] { "", new Rect(1F, 2F, 3F, 4F) });
            Expect(failures, GUI.tooltip == "script", "then the script's, not the cleared last hovered");
            BeginPass(MakeEvent(EventType.Layout, 0F, 0F), ids);
            Expect(failures, GUI.tooltip == "", "a new pass clears them all: '" + GUI.tooltip + "'");
            EndPass(ids);
            return failures.ToString();
        }

        // A null or destroyed skin becomes the default one; a live skin stays current and makes itself current.
        public static string GUISkinFallsBackToTheDefault()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            GUISkin runTime = NewSkin();
            GUISkin destroyed = NewSkin();
            VezudEngine.Object.DestroyImmediate(destroyed);
            GUISkin fallback = (GUISkin)CallGUI(typeof(GUIUtility), "LoadSkin", 0);
            FieldInfo current = typeof(GUISkin).GetField("current", kStatic);
            int changes = 0;
            FieldInfo callback = typeof(GUISkin).GetField("m_SkinChanged", kStatic);
            callback.SetValue(null, Delegate.CreateDelegate(callback.FieldType, typeof(SkinCounter).GetMethod("Changed")));
            SkinCounter.s_Count = 0;
            BeginPass(MakeEvent(EventType.Layout, 0F, 0F), ids);
            Expect(failures, ReferenceEquals(GUI.skin, fallback), "a pass starts with the default skin");
            GUI.skin = runTime;
            changes = SkinCounter.s_Count;
            Expect(failures, ReferenceEquals(GUI.skin, runTime) && ReferenceEquals(current.GetValue(null), runTime) &&
                                 changes >= 1,
                   "a live skin, made current (" + changes + " changes)");
            GUI.skin = destroyed;
            Expect(failures, ReferenceEquals(GUI.skin, fallback), "destroyed");
            GUI.skin = runTime;
            GUI.skin = null;
            Expect(failures, ReferenceEquals(GUI.skin, fallback), "null");
            EndPass(ids);
            callback.SetValue(null, null);
            current.SetValue(null, null);
            DropSkin(runTime);
            return failures.ToString();
        }

        public static class SkinCounter
        {
            public static int s_Count;
            public static void Changed() { s_Count++; }
        }
    }
}
