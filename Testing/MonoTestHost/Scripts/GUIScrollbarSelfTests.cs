using System;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // Scrollbars: the clamp to the range less the thumb, the arrows' steps and their repeat on a stopped clock, the
    // part styles found by the scrollbar style's name.
    public static partial class SelfTests
    {
        static readonly Rect s_Scrollbar = new Rect(0F, 0F, 120F, 20F);

        static GUISkin ScrollbarSkin()
        {
            GUISkin skin = NewSkin();
            // The first lookup makes the built-in styles, each named by its key.
            skin.FindStyle("box");
            skin.horizontalScrollbarLeftButton.fixedWidth = 10F;
            skin.horizontalScrollbarRightButton.fixedWidth = 10F;
            return skin;
        }

        // One pass over one scrollbar; byName takes its part styles from the skin by the style's name.
        static float ScrollbarPass(object ids, GUISkin skin, EventType type, float x, float value, float left,
                                   float right, bool byName, out bool changed)
        {
            BeginPass(MakeEvent(type, x, 10F), ids);
            try
            {
                GUI.skin = skin;
                GUI.changed = false;
                float result = byName ? GUI.HorizontalScrollbar(s_Scrollbar, value, 10F, left, right, skin.horizontalScrollbar)
                                      : GUI.HorizontalScrollbar(s_Scrollbar, value, 10F, left, right);
                changed = GUI.changed;
                return result;
            }
            finally
            {
                EndPass(ids);
            }
        }

        public static string GUIScrollbarsClampAndStep()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            GUISkin skin = ScrollbarSkin();
            DateTime t0 = new DateTime(2030, 1, 1, 12, 0, 0);
            DateTime nextStep = GUI.nextScrollStepTime;
            bool changed;
            try
            {
                // value, left, right, expected: the range less the size, whichever way round.
                float[][] clamps = { new float[] { 95F, 0F, 100F, 90F }, new float[] { -5F, 0F, 100F, 0F },
                                     new float[] { 95F, 100F, 0F, 90F }, new float[] { -5F, 100F, 0F, 0F },
                                     new float[] { 40F, 100F, 0F, 40F } };
                foreach (float[] c in clamps)
                {
                    float got = ScrollbarPass(ids, skin, EventType.Layout, 500F, c[0], c[1], c[2], false, out changed);
                    Expect(failures, got == c[3], c[0] + " in " + c[1] + " to " + c[2] + ": " + got);
                }
                // The reversed bar's left arrow, held: a step at the first Repaint, none within 250 ms, then steps
                // at least 30 ms apart.
                SystemClock.s_TestNow = t0;
                float value = ScrollbarPass(ids, skin, EventType.MouseDown, 5F, 50F, 100F, 0F, false, out changed);
                Expect(failures, value == 50F, "the press itself: " + value);
                float[] offsets = { 0F, 100F, 249F, 250F, 270F, 281F };
                float[] expected = { 60F, 60F, 60F, 70F, 70F, 80F };
                for (int i = 0; i < offsets.Length; i++)
                {
                    SystemClock.s_TestNow = t0.AddMilliseconds(offsets[i]);
                    float next = ScrollbarPass(ids, skin, EventType.Repaint, 5F, value, 100F, 0F, false, out changed);
                    Expect(failures, next == expected[i] && changed == (next != value), "at " + offsets[i] + " ms: " + next);
                    value = next;
                }
                SystemClock.s_TestNow = t0.AddMilliseconds(290F);
                value = ScrollbarPass(ids, skin, EventType.MouseUp, 5F, value, 100F, 0F, false, out changed);
                Expect(failures, value == 80F && GUIUtility.hotControl == 0 && GUI.s_ScrollControlID == 0,
                       "the release: " + value);
                // By name: the right arrow of "horizontalscrollbar" is the skin's right button, 10 wide.
                ScrollbarPass(ids, skin, EventType.MouseDown, 115F, 20F, 0F, 100F, true, out changed);
                float named = ScrollbarPass(ids, skin, EventType.Repaint, 115F, 20F, 0F, 100F, true, out changed);
                bool namedChanged = changed;
                ScrollbarPass(ids, skin, EventType.MouseUp, 115F, named, 0F, 100F, true, out changed);
                Expect(failures, named == 30F && namedChanged, "the part styles by name: " + named);
                Application.RegisterLogCallback(Capture);
                lastLogged = "";
                GUIStyle unknown = new GUIStyle();
                unknown.name = "nosuchbar";
                BeginPass(MakeEvent(EventType.Layout, 500F, 10F), ids);
                try
                {
                    GUI.skin = skin;
                    GUI.HorizontalScrollbar(s_Scrollbar, 0F, 10F, 0F, 100F, unknown);
                }
                finally
                {
                    EndPass(ids);
                    Application.RegisterLogCallback(null);
                }
                Expect(failures, lastLogged.Contains("nosuchbar"), "a missing part style warns: " + lastLogged);
            }
            finally
            {
                SystemClock.s_TestNow = null;
                GUI.nextScrollStepTime = nextStep;
                GUIUtility.hotControl = 0;
                GUI.s_ScrollControlID = 0;
                DropSkin(skin);
            }
            return failures.ToString();
        }

        public static string GUISlidersTakeTheirStylesAndIDs()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            GUISkin skin = NewSkin();
            skin.FindStyle("box");
            skin.horizontalSliderThumb.fixedWidth = 10F;
            skin.verticalSliderThumb.fixedHeight = 10F;
            try
            {
                BeginPass(MakeEvent(EventType.MouseDown, 55F, 5F), ids);
                float horizontal;
                try
                {
                    GUI.skin = skin;
                    horizontal = GUI.HorizontalSlider(new Rect(0F, 0F, 110F, 10F), 0F, 0F, 10F);
                }
                finally
                {
                    EndPass(ids);
                }
                GUIUtility.hotControl = 0;
                BeginPass(MakeEvent(EventType.MouseDown, 5F, 55F), ids);
                float vertical;
                try
                {
                    GUI.skin = skin;
                    vertical = GUI.VerticalSlider(new Rect(0F, 0F, 10F, 110F), 0F, 10F, 0F);
                }
                finally
                {
                    EndPass(ids);
                }
                Expect(failures, horizontal == 5F && vertical == 5F, "presses at 55: " + horizontal + " " + vertical);
            }
            finally
            {
                GUIUtility.hotControl = 0;
                DropSkin(skin);
            }
            return failures.ToString();
        }
    }
}
