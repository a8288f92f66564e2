using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // An event of an animation clip: a script method called at a time of the clip. One made by a script owns its
    // native record; one handed to an event handler belongs to the clip and is cut from it after the call.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        internal IntPtr m_Ptr;
        internal int m_Source;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationEvent();

        ~AnimationEvent()
        {
            if (m_Source != 0)
                Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Destroy();

        // The clip time of the event, in seconds.
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The name of the script method called.
        public extern string functionName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
