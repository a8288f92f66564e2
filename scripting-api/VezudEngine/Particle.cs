using System.Runtime.InteropServices;

namespace VezudEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Particle
    {
        public Vector3 m_Position;
        public Vector3 m_Velocity;
        public float m_Size;
        public float m_Rotation;
        public float m_AngularVelocity;
        public float m_Energy;
        public float m_StartEnergy;
        public Color m_Color;
    }
}
