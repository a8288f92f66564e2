using System;
using System.Collections.Generic;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // The automatic layout over real GUI passes: each case records its controls in a Layout event and reads the
    // placed rectangles back in a Repaint event.
    public static partial class SelfTests
    {
        static List<Rect> s_Placed = new List<Rect>();

        static Rect Placed(Rect r)
        {
            s_Placed.Add(r);
            return r;
        }

        static void LayoutPass(int owner, EventType type, Action gui)
        {
            IDList ids = GUIUtility.GetInGameWindowsIDList();
            GUIUtility.SetBeginGUIArguments(MakeEvent(type, 0F, 0F), 0, owner, 1, ids);
            GUIUtility.BeginGUI();
            try
            {
                gui();
            }
            finally
            {
                GUIUtility.EndGUI(1, 0, ids);
            }
        }

        // The rectangles the GUI code placed in the Repaint event after its Layout event.
        static List<Rect> LaidOut(int owner, Action gui)
        {
            LayoutPass(owner, EventType.Layout, gui);
            s_Placed.Clear();
            LayoutPass(owner, EventType.Repaint, gui);
            return new List<Rect>(s_Placed);
        }

        static GUIStyle Sized(float width, float height, int left, int right, int top, int bottom)
        {
            GUIStyle style = new GUIStyle();
            style.fixedWidth = width;
            style.fixedHeight = height;
            style.stretchWidth = false;
            style.margin.left = left;
            style.margin.right = right;
            style.margin.top = top;
            style.margin.bottom = bottom;
            return style;
        }

        static Rect Entry(float width, float height, GUIStyle style, params GUILayoutOption[] options)
        {
            return Placed(GUILayoutUtility.GetRect(width, height, style, options));
        }

        static Rect Range(float minWidth, float maxWidth, GUIStyle style)
        {
            return Placed(GUILayoutUtility.DoGetRect(minWidth, maxWidth, 10F, 10F, style, null));
        }

        static GUILayoutGroup Row(GUIStyle style, params GUILayoutOption[] options)
        {
            GUILayoutGroup group = GUILayoutUtility.BeginLayoutGroup(style, options, typeof(GUILayoutGroup));
            group.isVertical = false;
            return group;
        }

        static string Xs(List<Rect> rects)
        {
            return string.Join(" ", rects.ConvertAll(r => r.x + "," + r.y + "," + r.width + "x" + r.height).ToArray());
        }

        static GUILayoutOption Weight(int weight)
        {
            return new GUILayoutOption(GUILayoutOption.Type.stretchWidth, weight);
        }

        struct PlacementCase
        {
            public string name;
            public Action gui;
            public string expected;

            public PlacementCase(string name, Action gui, string expected)
            {
                this.name = name;
                this.gui = gui;
                this.expected = expected;
            }
        }

        public static string GUILayoutPlacesEntriesAndGroups()
        {
            StringBuilder failures = new StringBuilder();
            GUIStyle plain = Sized(0F, 0F, 0, 0, 0, 0);
            GUIStyle button = Sized(10F, 10F, 4, 6, 0, 0);
            GUIStyle wide = new GUIStyle();
            GUIStyle label = Sized(20F, 10F, 0, 0, 0, 0);
            PlacementCase[] cases = {
                // The larger of the previous right margin and the next left margin; the first left margin stays out.
                new PlacementCase("margins 4 and 6", () => {
                    Row(GUIStyle.none);
                    for (int i = 0; i < 3; i++)
                        Entry(10F, 10F, button);
                    GUILayoutUtility.EndLayoutGroup();
                }, "0,0,10x10 16,0,10x10 32,0,10x10"),
                new PlacementCase("extra space by weight", () => {
                    Row(GUIStyle.none, GUILayout.Width(110F));
                    Entry(10F, 10F, plain);
                    Entry(10F, 10F, plain, Weight(1));
                    Entry(10F, 10F, plain, Weight(3));
                    GUILayoutUtility.EndLayoutGroup();
                }, "0,0,10x10 10,0,30x10 40,0,70x10"),
                new PlacementCase("no weight leaves it empty", () => {
                    Row(GUIStyle.none, GUILayout.Width(110F));
                    Entry(10F, 10F, plain);
                    Entry(10F, 10F, plain);
                    GUILayoutUtility.EndLayoutGroup();
                }, "0,0,10x10 10,0,10x10"),
                new PlacementCase("one scale between minima and maxima", () => {
                    Row(GUIStyle.none, GUILayout.Width(60F));
                    Range(10F, 30F, plain);
                    Range(20F, 60F, plain);
                    GUILayoutUtility.EndLayoutGroup();
                }, "0,0,20x10 20,0,40x10"),
                new PlacementCase("halves round to even, the running position keeps its fraction", () => {
                    Row(GUIStyle.none);
                    Entry(2.5F, 10F, plain);
                    Entry(1F, 10F, plain);
                    Entry(1F, 10F, plain);
                    GUILayoutUtility.EndLayoutGroup();
                }, "0,0,2x10 2,0,1x10 4,0,1x10"),
                new PlacementCase("Space(10) down", () => {
                    GUILayout.Space(10F);
                    Entry(20F, 10F, label);
                }, "0,10,20x10"),
                new PlacementCase("Space(10) across", () => {
                    Row(GUIStyle.none);
                    GUILayout.Space(10F);
                    Entry(20F, 10F, label);
                    GUILayoutUtility.EndLayoutGroup();
                }, "10,0,20x10"),
                new PlacementCase("two flexible spaces centre a label", () => {
                    Row(GUIStyle.none, GUILayout.Width(100F));
                    GUILayout.FlexibleSpace();
                    Entry(20F, 10F, label, Weight(1));
                    GUILayout.FlexibleSpace();
                    GUILayoutUtility.EndLayoutGroup();
                }, "40,0,20x10"),
                new PlacementCase("a top level wider than the screen", () => {
                    Entry(Screen.width + 500F, 10F, wide);
                }, "0,0," + Screen.width + "x10"),
                new PlacementCase("an area keeps its rectangle", () => {
                    GUILayout.BeginArea(new Rect(30F, 40F, 200F, 100F));
                    Entry(20F, 10F, label);
                    GUILayout.EndArea();
                    Placed(((GUILayoutGroup)GUILayoutUtility.current.windows.entries[0]).rect);
                }, "0,0,20x10 30,40,200x100"),
                new PlacementCase("a grid of 5 in 2 columns", () => {
                    Placed(GUIGridSizer.GetRect(new GUIContent[5], 2, Sized(20F, 10F, 0, 0, 0, 0), null));
                }, "0,0,40x30"),
                new PlacementCase("a grid without columns keeps its option sizes", () => {
                    Placed(GUIGridSizer.GetRect(new GUIContent[5], 0, Sized(20F, 10F, 0, 0, 0, 0),
                                                new GUILayoutOption[] { GUILayout.Width(50F), GUILayout.Height(7F) }));
                }, "0,0,50x7"),
            };
            foreach (PlacementCase c in cases)
            {
                string got;
                try
                {
                    got = Xs(LaidOut(4001, c.gui));
                }
                catch (Exception e)
                {
                    got = e.GetType().Name + ": " + e.Message;
                }
                Expect(failures, got == c.expected, c.name + ": " + got);
            }
            return failures.ToString();
        }

        // Sizes the passes report outward: margins of unstyled groups, padding rules and empty groups.
        public static string GUILayoutGroupsMeasure()
        {
            StringBuilder failures = new StringBuilder();
            GUIStyle padded = new GUIStyle();
            padded.padding.left = 3;
            padded.padding.right = 5;
            padded.padding.top = 7;
            padded.padding.bottom = 11;
            GUIStyle button = Sized(10F, 10F, 4, 6, 0, 0);
            GUIStyle left3 = Sized(10F, 10F, 3, 0, 0, 0);
            GUIStyle left7 = Sized(10F, 10F, 7, 0, 0, 0);
            GUIStyle tall = Sized(10F, 20F, 0, 0, 5, 5);
            GUIStyle shortOne = Sized(10F, 10F, 0, 0, 5, 5);
            GUIStyle edges = Sized(10F, 10F, 0, 0, 5, 7);
            GUILayoutGroup empty = null, row = null, column = null, styled = null, rowHeights = null, free = null,
                           optioned = null;
            List<Rect> placed = LaidOut(4002, () => {
                empty = GUILayoutUtility.BeginLayoutGroup(padded, null, typeof(GUILayoutGroup));
                GUILayoutUtility.EndLayoutGroup();
                row = Row(GUIStyle.none);
                for (int i = 0; i < 3; i++)
                    Entry(10F, 10F, button);
                GUILayoutUtility.EndLayoutGroup();
                column = GUILayoutUtility.BeginLayoutGroup(GUIStyle.none, null, typeof(GUILayoutGroup));
                Entry(10F, 10F, left7);
                Entry(10F, 10F, left3);
                GUILayoutUtility.EndLayoutGroup();
                styled = GUILayoutUtility.BeginLayoutGroup(new GUIStyle(padded), null, typeof(GUILayoutGroup));
                Entry(10F, 10F, left3);
                Entry(10F, 10F, left7);
                GUILayoutUtility.EndLayoutGroup();
                rowHeights = Row(GUIStyle.none);
                Entry(10F, 20F, tall);
                Entry(10F, 10F, shortOne);
                GUILayoutUtility.EndLayoutGroup();
                free = GUILayoutUtility.BeginLayoutGroup(GUIStyle.none, null, typeof(GUILayoutGroup));
                Entry(10F, 10F, edges);
                GUILayoutUtility.EndLayoutGroup();
                optioned = GUILayoutUtility.BeginLayoutGroup(GUIStyle.none, new GUILayoutOption[] { GUILayout.Width(50F) },
                                                             typeof(GUILayoutGroup));
                Entry(10F, 10F, edges);
                GUILayoutUtility.EndLayoutGroup();
            });
            Expect(failures, empty.minWidth == 8F && empty.maxWidth == 8F && empty.minHeight == 18F && empty.maxHeight == 18F,
                   "an empty group measures its padding: " + empty);
            Expect(failures, row.margin.left == 4 && row.margin.right == 6 && row.minWidth == 42F,
                   "an unstyled row reports its children's outer margins: " + row.margin.left + " " + row.margin.right);
            Expect(failures, column.margin.left == 3, "a column reports its smallest left margin: " + column.margin.left);
            // Inside a styled group each child is inset by the larger of its margin and the padding.
            Expect(failures, placed[5].x - styled.rect.x == 3F,
                   "inset 3: " + placed[5].x + " in " + styled.rect.x);
            Expect(failures, placed[6].x - styled.rect.x == 7F, "inset 7: " + placed[6].x + " in " + styled.rect.x);
            Expect(failures, rowHeights.minHeight == 20F && rowHeights.maxHeight == 20F,
                   "a row's height leaves out its children's margins: " + rowHeights);
            Expect(failures, free.minHeight == 10F && free.margin.top == 5 && free.margin.bottom == 7,
                   "an unstyled column hands its margins out: " + free + " " + free.margin.top);
            Expect(failures, optioned.minHeight == 22F && optioned.margin.top == 0,
                   "a width option makes the height pass pad: " + optioned + " " + optioned.margin.top);
            return failures.ToString();
        }

        public static string GUILayoutScrollGroupsAndSizers()
        {
            StringBuilder failures = new StringBuilder();
            GUIStyle bar = Sized(0F, 15F, 0, 0, 0, 0);
            bar.fixedWidth = 15F;
            GUIScrollGroup scroll = new GUIScrollGroup();
            scroll.horizontalScrollbar = bar;
            scroll.verticalScrollbar = bar;
            scroll.Add(new GUILayoutEntry(300F, 300F, 20F, 20F, GUIStyle.none));
            scroll.CalcWidth();
            Expect(failures, scroll.minWidth == 32F && scroll.calcMinWidth == 300F, "a scroll group asks for at most 32: " + scroll);
            scroll.SetHorizontal(0F, 100F);
            Expect(failures, scroll.needsHorizontalScrollbar && scroll.clientWidth == 300F && scroll.rect.width == 100F &&
                                 ((GUILayoutEntry)scroll.entries[0]).rect.width == 300F,
                   "a wide content needs a horizontal bar: " + scroll + " client " + scroll.clientWidth);
            scroll.CalcHeight();
            Expect(failures, scroll.calcMinHeight == 20F && scroll.minHeight == 32F, "height with the bar: " + scroll);
            GUIScrollGroup given = new GUIScrollGroup();
            given.ApplyOptions(new GUILayoutOption[] { new GUILayoutOption(GUILayoutOption.Type.minWidth, 80F) });
            given.Add(new GUILayoutEntry(300F, 300F, 20F, 20F, GUIStyle.none));
            given.CalcWidth();
            Expect(failures, given.minWidth == 80F, "a given minimum stays: " + given);

            GUILayoutOption expand = GUILayout.ExpandWidth(false);
            Expect(failures, (int)expand.type == 6 && expand.value is int && (int)expand.value == 0,
                   "ExpandWidth(false): " + expand.type + " " + expand.value);
            GUIStyle space = GUILayoutUtility.spaceStyle;
            space.stretchWidth = true;
            Expect(failures, !GUILayoutUtility.spaceStyle.stretchWidth, "the space style never stretches");
            Expect(failures, GUIThrows<InvalidCastException>(() =>
                                 new GUILayoutEntry(0F, 0F, 0F, 0F, GUIStyle.none,
                                                    new GUILayoutOption[] { new GUILayoutOption(GUILayoutOption.Type.fixedWidth, 3) })),
                   "an int where a float belongs");
            Expect(failures, GUIThrows<ArgumentException>(() => GUILayoutUtility.CreateGUILayoutGroupInstanceOfType(typeof(string))),
                   "a type that is no group");

            // Word-wrapped content is measured at the width it is given; a height option forces its height.
            GUIStyle wrap = new GUIStyle();
            wrap.wordWrap = true;
            GUIContent text = new GUIContent("some words to wrap");
            List<Rect> wrapped = LaidOut(4004, () => {
                Placed(GUILayoutUtility.GetRect(text, wrap, GUILayout.Width(40F)));
                Placed(GUILayoutUtility.GetRect(text, wrap, GUILayout.Width(40F), GUILayout.Height(33F)));
                Expect(failures, GUILayoutUtility.current.topLevel.entries[0] is GUIWordWrapSizer, "a word-wrap sizer");
            });
            Expect(failures, wrapped[0].height == wrap.CalcHeight(text, 40F) && wrapped[1].height == 33F && wrapped[1].width == 40F,
                   "wrapped heights: " + Xs(wrapped) + " for " + wrap.CalcHeight(text, 40F));
            return failures.ToString();
        }

        // Requests that do not match the layout event, and owners that keep their own trees.
        public static string GUILayoutRequestsPerOwner()
        {
            StringBuilder failures = new StringBuilder();
            GUIStyle label = Sized(20F, 10F, 0, 0, 0, 0);
            int repaintCount = 0;
            string third = "";
            Action labels = () => {
                int count = Event.current.type == EventType.Layout ? 2 : 3;
                for (int i = 0; i < count; i++)
                {
                    try
                    {
                        Entry(20F, 10F, label);
                        if (Event.current.type == EventType.Repaint)
                            repaintCount++;
                    }
                    catch (ArgumentException e)
                    {
                        third = i + ": " + e.Message;
                    }
                }
            };
            LaidOut(4005, labels);
            Expect(failures, repaintCount == 2 && third.StartsWith("2: ") && third.Contains("Repaint"),
                   "the third label of the repaint: " + repaintCount + " '" + third + "'");

            string mismatch = "";
            LaidOut(4006, () => {
                if (Event.current.type == EventType.Layout)
                    Entry(20F, 10F, label);
                else
                {
                    try
                    {
                        GUILayoutUtility.BeginLayoutGroup(GUIStyle.none, null, typeof(GUILayoutGroup));
                    }
                    catch (ArgumentException e)
                    {
                        mismatch = e.Message;
                    }
                }
            });
            Expect(failures, mismatch.Contains("Repaint"), "a group where an entry was recorded: '" + mismatch + "'");

            // One owner's tree never moves because of another's.
            Action one = () => Entry(20F, 10F, label);
            Action three = () => { GUILayout.Space(50F); Entry(20F, 10F, label); Entry(20F, 10F, label); };
            LayoutPass(4007, EventType.Layout, one);
            LayoutPass(4008, EventType.Layout, three);
            s_Placed.Clear();
            LayoutPass(4007, EventType.Repaint, one);
            LayoutPass(4008, EventType.Repaint, three);
            Expect(failures, Xs(s_Placed) == "0,0,20x10 0,50,20x10 0,60,20x10", "separate trees: " + Xs(s_Placed));

            // The used event records nothing and answers the dummy rectangle.
            int before = -1;
            LayoutPass(4007, EventType.Used, () => {
                before = GUILayoutUtility.current.topLevel.entries.Count;
                Placed(GUILayoutUtility.GetRect(5F, 5F, label));
                Expect(failures, GUILayoutUtility.current.topLevel.entries.Count == before, "used adds nothing");
            });
            Expect(failures, s_Placed[s_Placed.Count - 1] == new Rect(0F, 0F, 1F, 1F), "used answers the dummy rectangle");
            Expect(failures, GUIThrows<ArgumentException>(() => GUILayoutUtility.GetRect(GUIContent.none, label)),
                   "outside a GUI pass");
            return failures.ToString();
        }
    }
}
