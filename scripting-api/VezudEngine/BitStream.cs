using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The stream a network view hands to a script's OnSerializeNetworkView; the native stream is the first field.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;
    }
}
