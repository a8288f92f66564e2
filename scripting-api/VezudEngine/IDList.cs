using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The native GUI state keeps one pinned instance of this; the first field is the native record.
    [StructLayout(LayoutKind.Sequential)]
    internal sealed class IDList
    {
        internal IntPtr m_Ptr;
    }
}
