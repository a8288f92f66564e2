using System;
using System.Collections;
using VezudEngine;

namespace VezudTests
{
    // Script methods the invoker tests call; each records what it received.
    public class ScriptProbe : MonoBehaviour
    {
        public static int s_Calls;
        public static string s_Last = "";

        public void Empty()
        {
        }

        public void Count()
        {
            s_Calls++;
        }

        public bool IsReady()
        {
            return true;
        }

        public object Current()
        {
            return "current";
        }

        public void TakeFloat(float value)
        {
            s_Last = "float " + value.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        public void TakeInt(int value)
        {
            s_Last = "int " + value;
        }

        public void TakeDouble(double value)
        {
            s_Last = "double " + value.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        public void TakeObject(object value)
        {
            s_Last = "object " + value;
        }

        public void TakeString(string value)
        {
            s_Last = "string " + value;
        }

        public void TakeVector(Vector3 value)
        {
            s_Last = "vector " + value.x + " " + value.y + " " + value.z;
        }

        public void TakeTwo(int a, int b)
        {
            s_Last = "two";
        }

        public static void StaticTake(int value)
        {
            s_Last = "static int " + value;
        }

        private string Secret()
        {
            return "secret";
        }

        private void SecretFloat(float value)
        {
            s_Last = "private float " + value.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        private static string StaticSecret(string value)
        {
            return "static secret " + value;
        }

        public void Throw()
        {
            Helper.Fail("probe failure");
        }

        public void ThrowNested()
        {
            try
            {
                Helper.Fail("inner failure");
            }
            catch (Exception e)
            {
                throw new InvalidOperationException("outer failure", e);
            }
        }

        public static string s_Text = "";
    }

    static class Helper
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        public static void Fail(string message)
        {
            throw new ArgumentException(message); // throw-site
        }
    }

    // An exception whose Message getter throws breaks the stack-trace extraction.
    public class BrokenException : Exception
    {
        public override string Message
        {
            get { throw new NotSupportedException("no message"); }
        }

        public override string StackTrace
        {
            get { throw new NotSupportedException("no trace"); }
        }

        public static void ThrowIt()
        {
            throw new BrokenException();
        }
    }
}

namespace VezudTests
{
    public class CtorProbe
    {
        public static int s_Constructed;

        public CtorProbe()
        {
            s_Constructed++;
        }
    }

    public class ThrowingCtorProbe
    {
        public ThrowingCtorProbe()
        {
            throw new System.InvalidOperationException("ctor failure");
        }
    }
}
