using System.Runtime.InteropServices;

namespace VezudEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        public float m_Time;
        public float m_Value;
        public float m_InTangent;
        public float m_OutTangent;
    }
}
