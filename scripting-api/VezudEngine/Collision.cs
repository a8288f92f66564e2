using System.Runtime.InteropServices;

namespace VezudEngine
{
    // What collision messages receive. The engine fills the fields in this order.
    [StructLayout(LayoutKind.Sequential)]
    public class Collision
    {
#pragma warning disable 649
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;
#pragma warning restore 649

        public Rigidbody rigidbody
        {
            get { return m_Rigidbody; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        // The rigid body's transform while it is live, else the collider's.
        public Transform transform
        {
            get { return rigidbody != null ? rigidbody.transform : collider.transform; }
        }

        public GameObject gameObject
        {
            get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; }
        }

        // The stored array itself.
        public ContactPoint[] contacts
        {
            get { return m_Contacts; }
        }
    }
}
