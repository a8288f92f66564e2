using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // A managed object standing for a native record that is no engine object; its first field points to the
    // record, and is zero once the record is gone. True when it still has its record.
    [StructLayout(LayoutKind.Sequential)]
    public class TrackedReference
    {
        internal IntPtr m_Ptr;

        protected TrackedReference()
        {
        }

        public override bool Equals(object o)
        {
            TrackedReference other = o as TrackedReference;
            return other != null && other.m_Ptr == m_Ptr;
        }

        public override int GetHashCode()
        {
            return (int)m_Ptr;
        }

        public static implicit operator bool(TrackedReference exists)
        {
            return exists != null && exists.m_Ptr != IntPtr.Zero;
        }
    }
}
