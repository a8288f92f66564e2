using System;
using System.Reflection;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // The slider handler's thumb arithmetic, presses, drags and trough paging on a stopped clock.
    public static partial class SelfTests
    {
        static GUIStyle Thumb(float fixedWidth)
        {
            GUIStyle thumb = new GUIStyle();
            thumb.fixedWidth = fixedWidth;
            return thumb;
        }

        // One event through a slider inside a GUI pass.
        static float RunSlider(object ids, EventType type, float x, Rect position, float value, float size, float start,
                               float end, GUIStyle slider, GUIStyle thumb, int id)
        {
            Event evt = MakeEvent(type, x, 10F);
            BeginPass(evt, ids);
            try
            {
                return new SliderHandler(position, value, size, start, end, slider, thumb, true, id).Handle();
            }
            finally
            {
                EndPass(ids);
            }
        }

        static Rect ThumbRectOf(SliderHandler handler)
        {
            object boxed = handler;
            return (Rect)typeof(SliderHandler).GetMethod("ThumbRect", kInstance).Invoke(boxed, null);
        }

        public static string SliderPressesAndDrags()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            Rect trough = new Rect(0F, 0F, 110F, 20F);
            GUIStyle slider = new GUIStyle();
            try
            {
                // 10 pixels per value: a press at 55 off the thumb starts a drag at 5, the drag follows the mouse.
                float pressed = RunSlider(ids, EventType.MouseDown, 55F, trough, 0F, 0F, 0F, 10F, slider, Thumb(10F), 501);
                Expect(failures, pressed == 5F && GUIUtility.hotControl == 501 && GUI.changed, "press at 55: " + pressed);
                float dragged = RunSlider(ids, EventType.MouseDrag, 75F, trough, pressed, 0F, 0F, 10F, slider, Thumb(10F), 501);
                Expect(failures, dragged == 7F, "drag to 75: " + dragged);
                float released = RunSlider(ids, EventType.MouseUp, 75F, trough, dragged, 0F, 0F, 10F, slider, Thumb(10F), 501);
                Expect(failures, released == 7F && GUIUtility.hotControl == 0, "release");

                // Reversed: -10 pixels per value, value 0 at x 100; grabbing the thumb there drags from 0.
                SliderHandler reversed = new SliderHandler(trough, 0F, 0F, 10F, 0F, slider, Thumb(10F), true, 502);
                Expect(failures, ThumbRectOf(reversed).x == 100F, "reversed thumb at " + ThumbRectOf(reversed).x);
                float grabbed = RunSlider(ids, EventType.MouseDown, 105F, trough, 0F, 0F, 10F, 0F, slider, Thumb(10F), 502);
                float back = RunSlider(ids, EventType.MouseDrag, 95F, trough, grabbed, 0F, 10F, 0F, slider, Thumb(10F), 502);
                Expect(failures, grabbed == 0F && back == 1F, "reversed drag: " + grabbed + " then " + back);
                RunSlider(ids, EventType.MouseUp, 95F, trough, back, 0F, 10F, 0F, slider, Thumb(10F), 502);

                // A 4-pixel thumb at 53 to 57 is grabbed anywhere from 49 to 61, not jumped to.
                float thin = RunSlider(ids, EventType.MouseDown, 50F, trough, 5F, 0F, 0F, 10F, slider, Thumb(4F), 503);
                float thinDrag = RunSlider(ids, EventType.MouseDrag, 60.6F, trough, thin, 0F, 0F, 10F, slider, Thumb(4F), 503);
                Expect(failures, thin == 5F && Math.Abs(thinDrag - 6F) < 1e-4F, "thin thumb: " + thin + " then " + thinDrag);
                RunSlider(ids, EventType.MouseUp, 58F, trough, thinDrag, 0F, 0F, 10F, slider, Thumb(4F), 503);

                // An empty slider ignores presses and keeps its thumb at the trough's start.
                GUI.changed = false;
                float empty = RunSlider(ids, EventType.MouseDown, 55F, trough, 3F, 0F, 4F, 4F, slider, Thumb(10F), 504);
                Rect emptyThumb = ThumbRectOf(new SliderHandler(new Rect(20F, 0F, 110F, 20F), 3F, 0F, 4F, 4F, slider, Thumb(10F), true, 504));
                Expect(failures, empty == 3F && GUIUtility.hotControl == 0 && !GUI.changed, "empty slider press: " + empty);
                Expect(failures, emptyThumb.x == 20F && emptyThumb.width == 10F, "empty slider thumb " + emptyThumb);
                Expect(failures, RunSlider(ids, EventType.Repaint, 55F, trough, 3F, 0F, 4F, 4F, slider, Thumb(10F), 504) == 3F,
                       "empty slider repaint");

                // Without a thumb style nothing happens.
                float none = RunSlider(ids, EventType.MouseDown, 55F, trough, 2F, 0F, 0F, 10F, slider, null, 505);
                Expect(failures, none == 2F && GUIUtility.hotControl == 0, "null thumb style");
            }
            finally
            {
                GUIUtility.hotControl = 0;
            }
            return failures.ToString();
        }

        // A press in the trough of a sized thumb pages by 0.9 of the size at once, again after 250 ms, then every
        // 30 ms while the mouse stays on that side.
        public static string SliderTroughRepeats()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            Rect trough = new Rect(0F, 0F, 110F, 20F);
            GUIStyle slider = new GUIStyle();
            DateTime t0 = new DateTime(2030, 1, 1, 12, 0, 0);
            DateTime nextStep = GUI.nextScrollStepTime;
            try
            {
                SystemClock.s_TestNow = t0;
                // Range 0 to 100, size 10: the thumb covers 0 to 10 pixels; a press at 100 pages forward.
                float value = RunSlider(ids, EventType.MouseDown, 100F, trough, 0F, 10F, 0F, 100F, slider, Thumb(0F), 510);
                Expect(failures, value == 9F && GUI.scrollTroughSide == 1, "first page: " + value);
                float[] offsets = { 100F, 249F, 250F, 270F, 281F };
                float[] expected = { 9F, 9F, 18F, 18F, 27F };
                for (int i = 0; i < offsets.Length; i++)
                {
                    SystemClock.s_TestNow = t0.AddMilliseconds(offsets[i]);
                    GUI.changed = false;
                    float next = RunSlider(ids, EventType.Repaint, 100F, trough, value, 10F, 0F, 100F, slider, Thumb(0F), 510);
                    Expect(failures, next == expected[i] && GUI.changed == (next != value),
                           "repaint at " + offsets[i] + " ms: " + next);
                    value = next;
                }
            }
            finally
            {
                SystemClock.s_TestNow = null;
                GUI.nextScrollStepTime = nextStep;
                GUIUtility.hotControl = 0;
            }
            return failures.ToString();
        }
    }
}
