using System;

namespace VezudEngine
{
    // The local time the GUI's repeat timing reads.
    internal static class SystemClock
    {
        // Set by tests to stop the clock at a time of their choosing; null reads the real time.
#pragma warning disable 649
        internal static DateTime? s_TestNow;
#pragma warning restore 649

        public static DateTime now { get { return s_TestNow.HasValue ? s_TestNow.Value : DateTime.Now; } }
    }
}
