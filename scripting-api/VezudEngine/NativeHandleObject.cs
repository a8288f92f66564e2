using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // A script object around a bare native pointer: its identity is the pointer, and a zero pointer equals null.
    [StructLayout(LayoutKind.Sequential)]
    public class NativeHandleObject
    {
        internal IntPtr m_Ptr;

        public override bool Equals(object o)
        {
            return (o as NativeHandleObject) == this;
        }

        public override int GetHashCode()
        {
            return unchecked((int)m_Ptr.ToInt64());
        }

        public static implicit operator bool(NativeHandleObject exists)
        {
            return exists != null;
        }

        public static bool operator ==(NativeHandleObject x, NativeHandleObject y)
        {
            object left = x;
            object right = y;
            if (left == null && right == null)
                return true;
            if (right == null)
                return x.m_Ptr == IntPtr.Zero;
            if (left == null)
                return y.m_Ptr == IntPtr.Zero;
            return x.m_Ptr == y.m_Ptr;
        }

        public static bool operator !=(NativeHandleObject x, NativeHandleObject y)
        {
            return !(x == y);
        }
    }
}
