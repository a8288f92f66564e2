using System;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // Scroll views over GUI passes: bars only where needed, the wheel, the IDs a layout event takes and ScrollTo.
    public static partial class SelfTests
    {
        static GUISkin s_ScrollSkin;

        // A skin made at run time whose scrollbars are 15 thick; the bars find their parts in it by name.
        static GUISkin ScrollSkin()
        {
            if (s_ScrollSkin != null)
                return s_ScrollSkin;
            s_ScrollSkin = NewSkin();
            s_ScrollSkin.FindStyle("box");
            s_ScrollSkin.horizontalScrollbar.fixedHeight = 15F;
            s_ScrollSkin.verticalScrollbar.fixedWidth = 15F;
            return s_ScrollSkin;
        }

        static Vector2 s_Scrolled;
        static Rect s_Visible;
        static int s_IDAfter;

        static void ScrollPass(EventType type, Vector2 mouse, Vector2 delta, Rect view, Vector2 scroll, Action inside)
        {
            GUISkin skin = ScrollSkin();
            IDList ids = GUIUtility.GetInGameWindowsIDList();
            Event evt = MakeEvent(type, mouse.x, mouse.y);
            evt.delta = delta;
            GUIUtility.SetBeginGUIArguments(evt, 0, 4200, 0, ids);
            GUIUtility.BeginGUI();
            try
            {
                GUI.skin = skin;
                s_Scrolled = GUI.BeginScrollView(new Rect(0F, 0F, 100F, 100F), scroll, view, false, false,
                                                 skin.horizontalScrollbar, skin.verticalScrollbar);
                s_Visible = GUIClip.visibleRect;
                if (inside != null)
                    inside();
                GUI.EndScrollView();
                s_IDAfter = GUIUtility.GetControlID(77, FocusType.Passive);
            }
            finally
            {
                GUIUtility.EndGUI(0, 0, ids);
            }
        }

        public static string GUIScrollViewsScrollWhereNeeded()
        {
            StringBuilder failures = new StringBuilder();
            Rect fits = new Rect(0F, 0F, 50F, 50F);
            Rect tall = new Rect(0F, 0F, 50F, 300F);
            Rect wide = new Rect(0F, 0F, 200F, 100F);
            ScrollPass(EventType.Layout, Vector2.zero, Vector2.zero, fits, new Vector2(5F, 5F), null);
            Expect(failures, s_Scrolled == new Vector2(5F, 5F), "layout keeps the caller's value: " + s_Scrolled);
            int layoutID = s_IDAfter;
            ScrollPass(EventType.Repaint, Vector2.zero, Vector2.zero, fits, new Vector2(5F, 5F), null);
            Expect(failures, s_Scrolled == Vector2.zero && s_Visible.width == 100F && s_Visible.height == 100F,
                   "a fitting view has no bars: " + s_Scrolled + " " + s_Visible);
            Expect(failures, s_IDAfter == layoutID, "the layout event takes the bars' six IDs: " + layoutID + " " + s_IDAfter);

            ScrollPass(EventType.Repaint, Vector2.zero, Vector2.zero, wide, Vector2.zero, null);
            Expect(failures, s_Visible.width == 85F && s_Visible.height == 85F,
                   "a wide view as high as the position gets both bars: " + s_Visible);

            ScrollPass(EventType.ScrollWheel, new Vector2(50F, 50F), new Vector2(0F, 1F), tall, Vector2.zero, null);
            Expect(failures, Event.current == null, "");
            ScrollPass(EventType.Repaint, Vector2.zero, Vector2.zero, tall, Vector2.zero, null);
            Expect(failures, s_Scrolled == new Vector2(0F, 20F), "the wheel scrolls 20 at the next begin: " + s_Scrolled);

            ScrollPass(EventType.Repaint, Vector2.zero, Vector2.zero, tall, Vector2.zero,
                       () => GUI.ScrollTo(new Rect(0F, 150F, 10F, 10F)));
            ScrollPass(EventType.Repaint, Vector2.zero, Vector2.zero, tall, Vector2.zero, null);
            Expect(failures, s_Scrolled == new Vector2(0F, 75F), "ScrollTo just far enough: " + s_Scrolled);

            IDList ids = GUIUtility.GetInGameWindowsIDList();
            GUIUtility.SetBeginGUIArguments(MakeEvent(EventType.Repaint, 0F, 0F), 0, 4200, 0, ids);
            GUIUtility.BeginGUI();
            Expect(failures, GUIThrows<InvalidOperationException>(() => GUI.EndScrollView()) &&
                                 GUIThrows<NullReferenceException>(() => GUI.ScrollTo(new Rect(0F, 0F, 1F, 1F))),
                   "no open scroll view");
            GUIUtility.EndGUI(0, 0, ids);
            return failures.ToString();
        }
    }
}
