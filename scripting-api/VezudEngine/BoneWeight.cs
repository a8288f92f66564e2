using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The skinning record of one vertex: up to four bones and their weights.
    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        public float m_Weight0, m_Weight1, m_Weight2, m_Weight3;
        public int m_BoneIndex0, m_BoneIndex1, m_BoneIndex2, m_BoneIndex3;

        public float weight0
        {
            get { return m_Weight0; }
            set { m_Weight0 = value; }
        }

        public float weight1
        {
            get { return m_Weight1; }
            set { m_Weight1 = value; }
        }

        public float weight2
        {
            get { return m_Weight2; }
            set { m_Weight2 = value; }
        }

        public float weight3
        {
            get { return m_Weight3; }
            set { m_Weight3 = value; }
        }

        public int boneIndex0
        {
            get { return m_BoneIndex0; }
            set { m_BoneIndex0 = value; }
        }

        public int boneIndex1
        {
            get { return m_BoneIndex1; }
            set { m_BoneIndex1 = value; }
        }

        public int boneIndex2
        {
            get { return m_BoneIndex2; }
            set { m_BoneIndex2 = value; }
        }

        public int boneIndex3
        {
            get { return m_BoneIndex3; }
            set { m_BoneIndex3 = value; }
        }

        // A weight's bit pattern: 0 and -0 differ here, though they compare equal.
        static int Bits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
        }

        public override int GetHashCode()
        {
            return boneIndex0.GetHashCode() ^ (boneIndex1.GetHashCode() << 2) ^ (boneIndex2.GetHashCode() >> 2) ^
                   (boneIndex3.GetHashCode() >> 1) ^ (Bits(weight0) << 5) ^ (Bits(weight1) << 4) ^
                   (Bits(weight2) >> 4) ^ (Bits(weight3) >> 3);
        }

        public override bool Equals(object other)
        {
            if (!(other is BoneWeight))
                return false;
            BoneWeight rhs = (BoneWeight)other;
            return boneIndex0.Equals(rhs.boneIndex0) && boneIndex1.Equals(rhs.boneIndex1) &&
                   boneIndex2.Equals(rhs.boneIndex2) && boneIndex3.Equals(rhs.boneIndex3) &&
                   new Vector4(weight0, weight1, weight2, weight3)
                       .Equals(new Vector4(rhs.weight0, rhs.weight1, rhs.weight2, rhs.weight3));
        }
    }
}
