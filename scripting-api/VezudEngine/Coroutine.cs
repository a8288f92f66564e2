using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // A tracked-reference class: the first field points to the native record (zero once it is gone).
    // Made only by the engine, for a coroutine that is still running.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;

        private Coroutine()
        {
        }

        ~Coroutine()
        {
            ReleaseCoroutine();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();
    }
}
