using System;
using System.Collections;

namespace VezudEngine
{
    // The GUI statics groups, scroll views and windows share with the other controls.
    public partial class GUI
    {
        internal static readonly int s_RepeatButtonHash = "repeatButton".GetHashCode();
        internal static readonly int s_SliderHash = "Slider".GetHashCode();
        internal static readonly int s_BeginGroupHash = "BeginGroup".GetHashCode();
        internal static readonly int s_ScrollviewHash = "scrollView".GetHashCode();

        // The open scroll views, innermost on top.
        internal static Stack s_ScrollViewStates = new Stack();
        internal static int s_FocusedWindow = -1;
        internal static bool s_WindowOrderChanged;

        // Sliders and scrollbars: one arrow step, the scrollbar whose arrow stepped last, when a held arrow or
        // trough may step again and which side of the thumb the trough was pressed on.
        internal static float scrollStepSize = 10F;
        internal static int s_ScrollControlID;
        private static DateTime s_NextScrollStepTime = DateTime.Now;
        private static int s_ScrollTroughSide;

        // The text field that opened the on-screen keyboard last, -1 for none.
        internal static int s_HotTextField = -1;

        internal static DateTime nextScrollStepTime
        {
            get { return s_NextScrollStepTime; }
            set { s_NextScrollStepTime = value; }
        }

        internal static int scrollTroughSide { get { return s_ScrollTroughSide; } set { s_ScrollTroughSide = value; } }
    }
}
