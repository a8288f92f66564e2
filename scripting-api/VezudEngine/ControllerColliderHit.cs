using System.Runtime.InteropServices;

namespace VezudEngine
{
    // What "OnControllerColliderHit" receives: a collider a character controller's move met. The engine fills
    // the fields by name.
    [StructLayout(LayoutKind.Sequential)]
    public class ControllerColliderHit
    {
#pragma warning disable 649, 414
        internal CharacterController m_Controller;
        internal Collider m_Collider;
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Vector3 m_MoveDirection;
        internal float m_MoveLength;
        internal int m_Push;
#pragma warning restore 649, 414

        public CharacterController controller
        {
            get { return m_Controller; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        // The hit collider's body; null for a static collider.
        public Rigidbody rigidbody
        {
            get { return m_Collider.attachedRigidbody; }
        }

        public GameObject gameObject
        {
            get { return m_Collider.gameObject; }
        }

        public Transform transform
        {
            get { return m_Collider.transform; }
        }

        // Where on the collider, in world space.
        public Vector3 point
        {
            get { return m_Point; }
        }

        // The surface's normal there.
        public Vector3 normal
        {
            get { return m_Normal; }
        }

        // The direction and length of the whole move.
        public Vector3 moveDirection
        {
            get { return m_MoveDirection; }
        }

        public float moveLength
        {
            get { return m_MoveLength; }
        }
    }
}
