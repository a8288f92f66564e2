using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // A stand-in until the GUI styles: the native pointer, and Apply counting the requests to re-apply.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr m_Ptr;
        internal int m_ApplyCount;

        // Re-applies the style's settings to its native cache.
        internal void Apply()
        {
            m_ApplyCount++;
        }
    }
}
