using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // An animation clip asset.
    public class AnimationClip : Object
    {
        // The end of the clip's time range, in seconds.
        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // The clip's default wrap mode.
        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Adds a copy of the event, before the events of the same time.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddEvent(AnimationEvent evt);
    }
}
