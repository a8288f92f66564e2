using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The GUI event record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        internal IntPtr m_Ptr;
    }
}
