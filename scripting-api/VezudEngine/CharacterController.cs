using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // A collider that walks: an upright capsule moved by Move, sliding along walls, climbing steps and slopes
    // within its limits. The hits of a move reach "OnControllerColliderHit" of the game object's scripts.
    public class CharacterController : Collider
    {
        // What the move touched: sides, above, below.
        public CollisionFlags Move(Vector3 motion)
        {
            return (CollisionFlags)INTERNAL_CALL_Move(this, ref motion);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern static int INTERNAL_CALL_Move(CharacterController self, ref Vector3 motion);

        // The last move ended touching something below.
        public extern bool isGrounded
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // The last move's displacement over the frame's time.
        public Vector3 velocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_velocity(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_velocity(out Vector3 value);
    }
}
