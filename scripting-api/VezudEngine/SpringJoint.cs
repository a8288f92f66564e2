using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // Keeps its body within a distance of the connected one, pulling back with a spring beyond it.
    public class SpringJoint : Joint
    {
        public extern float spring
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float damper
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float maxDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
