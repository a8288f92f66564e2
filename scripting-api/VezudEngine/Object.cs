using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    // The managed twin of an engine object. The engine reads and writes only these two fields. A wrapper whose
    // engine object is destroyed stays a valid reference that compares equal to null.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;

        public override bool Equals(object o)
        {
            return AreSame(this, o as Object);
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        // True when both sides count as null (no reference, or no live engine object behind it),
        // else when both name the same engine object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CompareBaseObjects(Object lhs, Object rhs);

        // CompareBaseObjects without the call into the engine where the answer is known here: a wrapper that
        // holds its native pointer is live (the engine clears the pointer when the object goes).
        private static bool AreSame(Object lhs, Object rhs)
        {
            bool lhsLive = (object)lhs != null && lhs.m_CachedPtr != IntPtr.Zero;
            bool rhsLive = (object)rhs != null && rhs.m_CachedPtr != IntPtr.Zero;
            if (lhsLive && rhsLive)
                return lhs.m_InstanceID == rhs.m_InstanceID;
            if ((lhsLive && (object)rhs == null) || (rhsLive && (object)lhs == null))
                return false;
            return CompareBaseObjects(lhs, rhs);
        }

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_CloneSingle(Object data);

        private static Object Internal_InstantiateSingle(Object data, Vector3 pos, Quaternion rot)
        {
            return INTERNAL_CALL_Internal_InstantiateSingle(data, ref pos, ref rot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos,
                                                                               ref Quaternion rot);

        // A copy named "<name>(Clone)"; a game object or component is copied with its whole game object and
        // placed at the world pose.
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, "The thing you want to instantiate is null.");
            return Internal_InstantiateSingle(original, position, rotation);
        }

        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, "The thing you want to instantiate is null.");
            return Internal_CloneSingle(original);
        }

        // Only a null reference fails: a destroyed object is left to the engine.
        private static void CheckNullArgument(object arg, string message)
        {
            if (arg == null)
                throw new ArgumentException(message);
        }

        // Destroys the object once the delay has passed, at the next run of the frame's delayed calls; with no
        // delay its behaviours stop at once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0F);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);

        public static void DestroyObject(Object obj)
        {
            DestroyObject(obj, 0.0F);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        // The loaded scene objects of the type, in ascending instance-ID order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        public static Object FindObjectOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            return objects != null && objects.Length > 0 ? objects[0] : null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindSceneObjectsOfType(Type type);

        // Keeps the object when the next level loads.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // "null" for a null or destroyed object, else "name (type)".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        public static implicit operator bool(Object exists)
        {
            return !AreSame(exists, null);
        }

        public static bool operator ==(Object x, Object y)
        {
            return AreSame(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !AreSame(x, y);
        }
    }
}
