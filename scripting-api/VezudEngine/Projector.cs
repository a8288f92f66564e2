using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // Projects its material onto the renderers inside its frustum.
    public sealed class Projector : Behaviour
    {
        public extern float orthographicSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
