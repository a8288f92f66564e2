using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // A tracked-reference class: the first field points to the native operation (zero once it is released).
    [StructLayout(LayoutKind.Sequential)]
    public class AsyncOperation : YieldInstruction
    {
        internal IntPtr m_Ptr;

        ~AsyncOperation()
        {
            InternalDestroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();
    }
}
