using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace VezudTests
{
    // Managed self-tests: each public static method returning string is one test; empty means passed.
    public static partial class SelfTests
    {
        public static string RegistrationSelfTest()
        {
            string missing = UnboundInternalCalls(typeof(VezudEngine.Object).Assembly);
            return missing.Length == 0 ? "" : "internal calls without native implementation: " + missing;
        }

        public static string UnboundNameIsDetected()
        {
            string missing = UnboundInternalCalls(typeof(UnboundProbe).Assembly);
            return missing.Contains("VezudTests.UnboundProbe::NotRegistered") ? "" : "not detected: '" + missing + "'";
        }

        public static string ValueTypeResults()
        {
            return AbiProbe.CheckVector2() + AbiProbe.CheckVector3() + AbiProbe.CheckColor() + AbiProbe.CheckBounds() +
                   AbiProbe.CheckMatrix() + AbiProbe.CheckByReference() + AbiProbe.CheckBoolean();
        }

        public static string NativeEntryPointsAnswerUnavailable()
        {
            return EntryPointProbe.CheckUnavailable();
        }

        // The names of every internal-call method of the assembly whose preparation fails, space-separated.
        public static string UnboundInternalCalls(Assembly assembly)
        {
            List<string> missing = new List<string>();
            foreach (Type type in assembly.GetTypes())
            {
                foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.NonPublic |
                                                              BindingFlags.Static | BindingFlags.Instance |
                                                              BindingFlags.DeclaredOnly))
                {
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) == 0)
                        continue;
                    // Preparing compiles the method's wrapper; the runtime then looks its native side up by name.
                    bool bound;
                    try
                    {
                        RuntimeHelpers.PrepareMethod(method.MethodHandle);
                        bound = IsInternalCallBound(method.MethodHandle.Value);
                    }
                    catch (Exception)
                    {
                        bound = false;
                    }
                    if (!bound)
                        missing.Add(type.FullName + "::" + method.Name);
                }
            }
            return string.Join(" ", missing.ToArray());
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool IsInternalCallBound(IntPtr method);
    }

    // The internal calls an assembly declares, for the native registration self-test.
    public static class InternalCallNames
    {
        // The runtime's name of every internal-call method and constructor of the assembly, one a line, as the
        // native side registers them ("Namespace.Class::Method", nested classes joined by '/').
        public static string Of(Assembly assembly)
        {
            const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static |
                                     BindingFlags.Instance | BindingFlags.DeclaredOnly;
            List<string> names = new List<string>();
            foreach (Type type in assembly.GetTypes())
            {
                string owner = type.FullName.Replace('+', '/') + "::";
                foreach (MethodInfo method in type.GetMethods(all))
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(owner + method.Name);
                foreach (ConstructorInfo constructor in type.GetConstructors(all))
                    if ((constructor.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(owner + constructor.Name);
            }
            return string.Join("\n", names.ToArray());
        }

        public static string OfEngine()
        {
            return Of(typeof(VezudEngine.Object).Assembly);
        }

        public static string VezudExceptionResultCode()
        {
            string result = "";
            foreach (Exception made in new Exception[] {new VezudEngine.VezudException(),
                                                        new VezudEngine.VezudException("misuse"),
                                                        new VezudEngine.VezudException("misuse", new Exception())})
                if (made.HResult != -2147467261)
                    result += made.Message + " " + made.HResult + "; ";
            return result;
        }

        static VezudEngine.NativeHandleObject Handle(long pointer)
        {
            VezudEngine.NativeHandleObject handle = new VezudEngine.NativeHandleObject();
            typeof(VezudEngine.NativeHandleObject).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance)
                .SetValue(handle, new IntPtr(pointer));
            return handle;
        }

        // A zero pointer equals null; two handles of one pointer are equal by ==, Equals and hash.
        public static string NativeHandleEquality()
        {
            VezudEngine.NativeHandleObject none = null;
            VezudEngine.NativeHandleObject zero = Handle(0);
            VezudEngine.NativeHandleObject a = Handle(0x1234567890);
            VezudEngine.NativeHandleObject b = Handle(0x1234567890);
            VezudEngine.NativeHandleObject c = Handle(0x20);
            string result = "";
            if (!(zero == null) || !(null == zero) || zero != none || !zero.Equals(null) || zero)
                result += "zero is not null; ";
            if (!(none == null) || none)
                result += "null; ";
            if (a != b || !a.Equals(b) || a.GetHashCode() != b.GetHashCode() || a.GetHashCode() != 0x34567890)
                result += "same pointer; ";
            if (a == c || a.Equals(c) || a == null || a.Equals(null) || !a || a.Equals("text"))
                result += "different pointers; ";
            return result;
        }

        public static string AttributesAndYields()
        {
            string result = "";
            if (new VezudEngine.TextTagAttribute(VezudEngine.TextTagKind.Summary).ToString() != "Summary" ||
                new VezudEngine.TextTagAttribute("tag").ToString() != "tag")
                result += "text tag; ";
            new VezudEngine.MarkerAttribute();
            object seconds = typeof(VezudEngine.WaitForSeconds)
                                 .GetField("m_Seconds", BindingFlags.NonPublic | BindingFlags.Instance)
                                 .GetValue(new VezudEngine.WaitForSeconds(-1));
            if ((float)seconds != -1)
                result += "seconds; ";
            return result;
        }
    }

    // Calls the native side raises into; each answers the caught exception's text.
    public static class RaiseProbe
    {
        public static string Catch(int which, int length)
        {
            try
            {
                switch (which)
                {
                    case 0: AbiProbe.RaiseVezud(length); break;
                    case 1: AbiProbe.RaiseNull(); break;
                    case 2: AbiProbe.RaiseRange(); break;
                    default: AbiProbe.ThrowNative(); break;
                }
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "|" + e.Message;
            }
            return "no exception";
        }
    }

    // Reads the log callback from managed code.
    public static class LogProbe
    {
        public static int s_Count;
        public static string s_Last = "";

        public static void Install()
        {
            FieldInfo field = typeof(VezudEngine.Application).GetField("s_LogCallbackHandler", BindingFlags.NonPublic | BindingFlags.Static);
            field.SetValue(null, new VezudEngine.Application.LogCallback(OnLog));
        }

        static void OnLog(string condition, string stackTrace, VezudEngine.LogType type)
        {
            System.Threading.Interlocked.Increment(ref s_Count);
            s_Last = type + ": " + condition;
        }
    }
}
