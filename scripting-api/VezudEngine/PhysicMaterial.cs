using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // Friction and bounciness of the colliders that use it.
    public class PhysicMaterial : Object
    {
        public extern float dynamicFriction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float staticFriction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float bounciness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
