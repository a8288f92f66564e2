using System.Runtime.InteropServices;

namespace VezudEngine
{
    // One contact of a collision, filled by the engine.
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint
    {
#pragma warning disable 649
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Collider m_ThisCollider;
        internal Collider m_OtherCollider;
#pragma warning restore 649

        public Vector3 point
        {
            get { return m_Point; }
        }

        public Collider otherCollider
        {
            get { return m_OtherCollider; }
        }
    }
}
