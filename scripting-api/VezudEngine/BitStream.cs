using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The stream a network view hands to a script's OnSerializeNetworkView: each Serialize writes the value when
    // the view sends and reads it when the view receives. The native stream is the first field; it is cleared
    // once the call returns.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializeb(ref int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializei(ref int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializef(ref float value, float maximumDelta);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializev(ref Vector3 value, float maximumDelta);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializeq(ref Quaternion value, float maximumDelta);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializen(ref NetworkViewID value);

        public extern bool isReading
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isWriting
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public void Serialize(ref bool value)
        {
            int bit = value ? 1 : 0;
            Serializeb(ref bit);
            value = bit != 0;
        }

        public void Serialize(ref int value)
        {
            Serializei(ref value);
        }

        public void Serialize(ref float value)
        {
            Serializef(ref value, 0.00001F);
        }

        public void Serialize(ref float value, float maxDelta)
        {
            Serializef(ref value, maxDelta);
        }

        public void Serialize(ref Vector3 value)
        {
            Serializev(ref value, 0.00001F);
        }

        public void Serialize(ref Vector3 value, float maxDelta)
        {
            Serializev(ref value, maxDelta);
        }

        public void Serialize(ref Quaternion value)
        {
            Serializeq(ref value, 0.00001F);
        }

        public void Serialize(ref Quaternion value, float maxDelta)
        {
            Serializeq(ref value, maxDelta);
        }

        public void Serialize(ref NetworkViewID viewID)
        {
            Serializen(ref viewID);
        }
    }
}
