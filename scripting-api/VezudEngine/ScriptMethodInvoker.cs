using System;
using System.Reflection;

namespace VezudEngine
{
    // Calls a script method by name when the engine cannot pass the argument directly. Reaches non-public
    // methods too: the engine passes only the names of the game's own message methods.
    public static class ScriptMethodInvoker
    {
        const BindingFlags kInstance = BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.NonPublic |
                                       BindingFlags.Instance;
        const BindingFlags kStatic = BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.NonPublic |
                                     BindingFlags.Static;

        public static object InvokeMember(object target, string name, object argument)
        {
            object[] args = argument != null ? new object[] { argument } : null;
            return target.GetType().InvokeMember(name, kInstance, null, target, args, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object argument)
        {
            object[] args = argument != null ? new object[] { argument } : null;
            return klass.InvokeMember(name, kStatic, null, null, args, null, null, null);
        }
    }
}
