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
    }
}
