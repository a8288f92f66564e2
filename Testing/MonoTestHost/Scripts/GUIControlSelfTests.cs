using System;
using System.Reflection;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // The controls over event sequences, one GUI pass per event on the windows' ID list: what each returns,
    // whether it used the event, whether it holds the hot control and whether it set the changed flag.
    public static partial class SelfTests
    {
        // "result used hot changed" per event, e.g. "False U H -".
        static string RunControl(Func<object> control, params object[] steps)
        {
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            GUISkin skin = NewSkin();
            GUIUtility.hotControl = 0;
            BeginPass(MakeEvent(EventType.Layout, 0F, 0F), ids);
            GUI.skin = skin;
            control();
            EndPass(ids);
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < steps.Length; i += 3)
            {
                Event evt = MakeEvent((EventType)steps[i], Convert.ToSingle(steps[i + 1]), Convert.ToSingle(steps[i + 2]));
                BeginPass(evt, ids);
                GUI.skin = skin;
                object result = control();
                bool changed = GUI.changed;
                bool used = evt.type == EventType.Used;
                if (text.Length > 0)
                    text.Append(" | ");
                text.Append(result).Append(used ? " U" : " -").Append(GUIUtility.hotControl != 0 ? " H" : " -")
                    .Append(changed ? " C" : " -");
                EndPass(ids);
            }
            GUIUtility.hotControl = 0;
            DropSkin(skin);
            return text.ToString();
        }

        const EventType Down = EventType.MouseDown, Up = EventType.MouseUp, Drag = EventType.MouseDrag,
                        Repaint = EventType.Repaint;

        static void Row(StringBuilder failures, string what, string got, string expected)
        {
            Expect(failures, got == expected, what + ": " + got + " for " + expected);
        }

        public static string GUIButtonsAndTogglesOverEvents()
        {
            StringBuilder failures = new StringBuilder();
            Rect r = new Rect(10F, 10F, 100F, 40F);
            GUIStyle style = new GUIStyle();
            Func<object> button = () => GUI.Button(r, "b", style);
            Row(failures, "button: press inside, drag and release outside", RunControl(button, Down, 50, 30, Drag, 300, 300, Up, 300, 300),
                "False U H - | False U H - | False U - -");
            Row(failures, "button: press outside, release inside", RunControl(button, Down, 300, 300, Up, 50, 30),
                "False - - - | False - - -");
            Row(failures, "button: click", RunControl(button, Down, 50, 30, Repaint, 50, 30, Up, 50, 30),
                "False U H - | False - H - | True U - -");

            Func<object> repeat = () => GUI.RepeatButton(r, "r", style);
            Row(failures, "repeat button held three frames",
                RunControl(repeat, Down, 50, 30, Repaint, 50, 30, Drag, 60, 30, Repaint, 60, 30, Repaint, 60, 30, Up, 60, 30),
                "False U H - | True - H - | False - H - | True - H - | True - H - | True U - -");
            Row(failures, "repeat button dragged out and released outside",
                RunControl(repeat, Down, 50, 30, Repaint, 300, 30, Up, 300, 30), "False U H - | False - H - | False U - -");

            bool value = false;
            Func<object> toggle = () => value = GUI.Toggle(r, value, "t", style);
            Row(failures, "toggle: click flips", RunControl(toggle, Down, 50, 30, Drag, 55, 30, Repaint, 55, 30, Up, 55, 30),
                "False U H - | False U H - | False - H - | True U - C");
            Row(failures, "toggle: released outside", RunControl(toggle, Down, 50, 30, Up, 300, 30), "True U H - | True U - -");
            Row(failures, "toggle: another control's release", RunControl(toggle, Up, 50, 30), "True - - -");
            return failures.ToString();
        }

        // A release far from every cell picks the nearest; a press in the gap between cells still takes the grid.
        public static string GUISelectionGridOverEvents()
        {
            StringBuilder failures = new StringBuilder();
            GUIStyle style = new GUIStyle();
            style.margin.left = 10;
            style.margin.right = 10;
            Rect r = new Rect(0F, 0F, 100F, 20F);
            GUIContent[] two = { new GUIContent("a"), new GUIContent("b") };
            int selected = 0;
            Func<object> grid = () => selected = GUI.SelectionGrid(r, selected, two, 2, style);
            Row(failures, "press in the gap, release far right", RunControl(grid, Down, 50, 10, Drag, 400, 10, Repaint, 400, 10, Up, 400, 10),
                "0 U H - | 0 U H - | 0 - H - | 1 U - C");
            Row(failures, "press outside", RunControl(grid, Down, 150, 10, Up, 10, 10), "1 - - - | 1 - - -");
            Row(failures, "release in the first cell", RunControl(grid, Down, 80, 10, Up, 5, 5), "1 U H - | 0 U - C");
            Row(failures, "no contents", RunControl(() => GUI.SelectionGrid(r, 7, new GUIContent[0], 2, style), Down, 5, 5), "7 - - -");
            object ids = WindowIDs();
            BeginPass(MakeEvent(EventType.Layout, 0F, 0F), ids);
            Expect(failures, GUIThrows<DivideByZeroException>(() => GUI.SelectionGrid(r, 0, two, 0, style)),
                   "column count 0 divides by zero");
            EndPass(ids);
            GUIUtility.hotControl = 0;
            int bar = 0;
            Func<object> toolbar = () => bar = GUI.Toolbar(r, bar, new string[] { "x", "y", "z" }, style);
            Row(failures, "toolbar click on the last cell", RunControl(toolbar, Down, 90, 10, Up, 90, 10), "0 U H - | 2 U - C");
            return failures.ToString();
        }

        static object CallInternal(Type type, string name, object[] arguments)
        {
            try
            {
                return type.GetMethod(name, kStatic).Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static GUIStyle MarginStyle(int left, int right, int top, int bottom)
        {
            GUIStyle style = new GUIStyle();
            style.margin.left = left;
            style.margin.right = right;
            style.margin.top = top;
            style.margin.bottom = bottom;
            return style;
        }

        static string Rects(Rect[] rects)
        {
            return string.Join(" ", Array.ConvertAll(rects, x => x.x + "," + x.y + "," + x.width + "," + x.height));
        }

        // Cell geometry: the spacings of the neighbours' margins, rows of a grid, pixel rounding, the cell styles
        // and the toolbar's styles found by suffix.
        public static string GUIGridCellsAndStyles()
        {
            StringBuilder failures = new StringBuilder();
            GUIStyle main = MarginStyle(0, 0, 3, 5), first = MarginStyle(1, 4, 0, 0), middle = MarginStyle(2, 6, 0, 0),
                     last = MarginStyle(8, 1, 0, 0);
            object[][] spacing = { new object[] { 1, 0 }, new object[] { 2, 8 }, new object[] { 3, 4 + 8 },
                                   new object[] { 5, 4 + 6 + 6 + 8 } };
            foreach (object[] c in spacing)
                Expect(failures, (int)CallInternal(typeof(GUI), "CalcTotalHorizSpacing",
                                                  new object[] { c[0], main, first, middle, last }) == (int)c[1],
                       "spacing of " + c[0]);
            Func<Rect, int, int, float, float, bool, string> cells = (position, count, columns, w, h, borders) =>
                Rects((Rect[])CallInternal(typeof(GUI), "CalcMouseRects",
                                           new object[] { position, count, columns, w, h, main, first, middle, last, borders }));
            // Five in a row of 224: cells of 40 after 24 of spacing, the last ending at the right edge.
            Row(failures, "toolbar of five", cells(new Rect(0F, 0F, 224F, 20F), 5, 5, 40F, 20F, false),
                "0,0,40,20 44,0,40,20 90,0,40,20 136,0,40,20 184,0,40,20");
            Row(failures, "two", cells(new Rect(0F, 0F, 88F, 20F), 2, 2, 40F, 20F, false), "0,0,40,20 48,0,40,20");
            Row(failures, "five in two columns: three rows, the last one at the left",
                cells(new Rect(0F, 0F, 100F, 100F), 5, 2, 10F, 10F, false), "0,0,10,10 14,0,10,10 0,15,10,10 16,15,10,10 0,30,10,10");
            Row(failures, "rounded", cells(new Rect(0.4F, 0F, 10.3F, 10F), 1, 1, 10.3F, 10F, false), "0,0,11,10");
            Row(failures, "with borders", cells(new Rect(10F, 10F, 10F, 10F), 1, 1, 10F, 10F, true), "10,7,10,18");

            GUIStyle[] order = new GUIStyle[5];
            for (int i = 0; i < 5; i++)
                order[i] = (GUIStyle)CallInternal(typeof(GUI), "CellStyle", new object[] { i, 5, main, first, middle, last });
            Expect(failures, order[0] == first && order[1] == middle && order[3] == middle && order[4] == last, "five cells' styles");
            Expect(failures, CallInternal(typeof(GUI), "CellStyle", new object[] { 0, 1, main, first, middle, last }) == main,
                   "one cell takes the main style");
            Expect(failures, CallInternal(typeof(GUI), "CellStyle", new object[] { 1, 2, main, first, middle, last }) == last,
                   "the second of two is the last");

            Rect[] two = { new Rect(0F, 0F, 10F, 10F), new Rect(20F, 0F, 10F, 10F) };
            object[][] picks = { new object[] { 5F, 5F, false, 0 }, new object[] { 15F, 5F, false, -1 },
                                 new object[] { 15F, 5F, true, 0 }, new object[] { 16F, 5F, true, 1 },
                                 new object[] { 500F, -40F, true, 1 } };
            foreach (object[] c in picks)
                Expect(failures, (int)CallInternal(typeof(GUI), "GetButtonGridMouseSelection",
                                                  new object[] { two, new Vector2((float)c[0], (float)c[1]), c[2] }) == (int)c[3],
                       "pick at " + c[0] + "," + c[1] + " nearest " + c[2]);
            Expect(failures, (int)CallInternal(typeof(GUI), "GetButtonGridMouseSelection",
                                              new object[] { new Rect[0], Vector2.zero, true }) == -1, "no cells");

            // The toolbar's styles by suffix: a missing middle is the style itself, a missing end the middle.
            object ids = WindowIDs();
            GUISkin skin = NewSkin();
            GUIStyle fancy = NamedStyle("Fancy"), left = NamedStyle("fancyleft"), right = NamedStyle("FancyRight");
            SetCustomStyles(skin, new GUIStyle[] { fancy, left, right, NamedStyle("buttonmid") });
            BeginPass(MakeEvent(EventType.Layout, 0F, 0F), ids);
            GUI.skin = skin;
            skin.FindStyle("box");
            object[] found = { fancy, null, null, null, "left", "mid", "right" };
            CallInternal(typeof(GUI), "FindStyles", found);
            Expect(failures, found[1] == left && found[2] == fancy && found[3] == right, "fancy's ends");
            found = new object[] { null, null, null, null, "left", "mid", "right" };
            CallInternal(typeof(GUI), "FindStyles", found);
            Expect(failures, found[0] == skin.button && found[2] == skin.FindStyle("buttonmid") && found[1] == found[2] &&
                                 found[3] == found[2],
                   "a null style is the button");
            EndPass(ids);
            DropSkin(skin);
            return failures.ToString();
        }

        static string Drawn(Rect position, Texture image, int mode, float aspect)
        {
            object[] arguments = { position, image, (ScaleMode)mode, true, aspect, null };
            if (!(bool)CallInternal(typeof(GUI), "CalculateDrawTexture", arguments))
                return "nothing";
            InternalDrawTextureArguments a = (InternalDrawTextureArguments)arguments[5];
            return Rects(new Rect[] { a.screenRect, a.sourceRect });
        }

        // Stretch, crop and fit by aspect; an unknown mode draws nothing; the GUI colour as bytes.
        public static string GUIDrawTextureFits()
        {
            StringBuilder failures = new StringBuilder();
            Texture2D wide = new Texture2D(200, 100);
            Texture2D square = new Texture2D(8, 8);
            Rect r = new Rect(0F, 0F, 100F, 100F);
            Row(failures, "fit", Drawn(r, wide, 2, 0F), "0,25,100,50 0,0,1,1");
            Row(failures, "crop", Drawn(r, wide, 1, 0F), "0,0,100,100 0.25,0,0.5,1");
            Row(failures, "stretch", Drawn(r, wide, 0, 0F), "0,0,100,100 0,0,1,1");
            Row(failures, "fit a tall aspect", Drawn(r, wide, 2, 0.5F), "25,0,50,100 0,0,1,1");
            Row(failures, "crop a tall aspect", Drawn(r, wide, 1, 0.5F), "0,0,100,100 0,0.25,1,0.5");
            Row(failures, "mode 3", Drawn(r, wide, 3, 0F), "nothing");
            for (int mode = 0; mode < 3; mode++)
                Row(failures, "square " + mode, Drawn(new Rect(5F, 5F, 20F, 20F), square, mode, 0F), "5,5,20,20 0,0,1,1");
            Expect(failures, GUIThrows<NullReferenceException>(() => Drawn(r, null, 0, 0F)), "a null image reads its width");
            Row(failures, "a null image with an aspect", Drawn(r, null, 0, 1F), "0,0,100,100 0,0,1,1");
            GUI.color = new Color(1F, 0.5F, 0F, 1F);
            object[] arguments = { r, wide, ScaleMode.StretchToFill, false, 0F, null };
            CallInternal(typeof(GUI), "CalculateDrawTexture", arguments);
            GUI.color = Color.white;
            InternalDrawTextureArguments a = (InternalDrawTextureArguments)arguments[5];
            Expect(failures, a.color.r == 255 && a.color.g == 127 && a.color.b == 0 && a.texture == wide && a.leftBorder == 0,
                   "colour " + a.color.r + " " + a.color.g);
            Expect(failures, ReferenceEquals(a.mat, typeof(GUI).GetProperty("blitMaterial", kStatic).GetValue(null, null)),
                   "no blending: the blit material");
            return failures.ToString();
        }

        // A label records its tooltip on Repaint only, when the mouse is over it and inside the visible clip.
        public static string GUILabelTooltips()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            GUIStyle style = new GUIStyle();
            GUIContent content = new GUIContent("label", "tip");
            object[][] cases = { new object[] { Repaint, 45F, 45F, "tip" }, new object[] { Down, 45F, 45F, "" },
                                 new object[] { Repaint, 60F, 60F, "" }, new object[] { Repaint, 10F, 10F, "" } };
            foreach (object[] c in cases)
            {
                BeginPass(MakeEvent((EventType)c[0], (float)c[1], (float)c[2]), ids);
                GUIClip.Push(new Rect(0F, 0F, 50F, 50F));
                GUI.Label(new Rect(40F, 40F, 40F, 40F), content, style);
                string tip = MouseTooltip();
                Rect at = (Rect)typeof(GUI).GetProperty("tooltipRect", kStatic).GetValue(null, null);
                GUIClip.Pop();
                EndPass(ids);
                Expect(failures, tip == (string)c[3], c[0] + " at " + c[1] + ": '" + tip + "'");
                if (tip == "tip")
                    Expect(failures, at == new Rect(40F, 40F, 40F, 40F), "tooltip rectangle " + at);
            }
            return failures.ToString();
        }
    }
}
