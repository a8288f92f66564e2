using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr m_Ptr;
    }
}
