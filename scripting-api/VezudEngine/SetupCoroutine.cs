using System;
using System.Reflection;

namespace VezudEngine
{
    // Calls a script method by name when the engine cannot pass the argument directly.
    internal static class SetupCoroutine
    {
        const BindingFlags kInstance = BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.NonPublic |
                                       BindingFlags.Instance;
        const BindingFlags kStatic = BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.NonPublic |
                                     BindingFlags.Static;

        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, kInstance, null, behaviour, args, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = variable != null ? new object[] { variable } : null;
            return klass.InvokeMember(name, kStatic, null, null, args, null, null, null);
        }
    }
}
