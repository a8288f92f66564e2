using System;
using System.Runtime.InteropServices;

namespace VezudEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationCurve
    {
        internal IntPtr m_Ptr;
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        internal IntPtr m_Ptr;
        internal int m_Source;
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr m_Ptr;
    }

    // The GUI event record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        internal IntPtr m_Ptr;
    }

    // The native GUI state keeps one pinned instance of this; the first field is the native record.
    [StructLayout(LayoutKind.Sequential)]
    internal sealed class IDList
    {
        internal IntPtr m_Ptr;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }

    public static class GUIUtility
    {
        static int s_KeyboardControl;

        internal static int Internal_GetKeyboardControl()
        {
            return s_KeyboardControl;
        }

        internal static void Internal_SetKeyboardControl(int control)
        {
            s_KeyboardControl = control;
        }
    }

    internal static class AttributeHelperEngine
    {
        // The component types a script class and its bases require, the class's own first; null for none.
        public static Type[] GetRequiredComponents(Type klass)
        {
            System.Collections.Generic.List<Type> types = null;
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                foreach (RequireComponent attribute in klass.GetCustomAttributes(typeof(RequireComponent), false))
                {
                    if (types == null)
                        types = new System.Collections.Generic.List<Type>();
                    foreach (Type type in new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 })
                        if (type != null)
                            types.Add(type);
                }
            }
            return types != null ? types.ToArray() : null;
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }
    }
}
