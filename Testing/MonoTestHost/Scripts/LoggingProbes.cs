using System;
using System.Reflection;
using System.Threading;
using VezudEngine;
using static VezudTests.ProbeChecks;

namespace VezudTests
{
    // Script logging: Debug's texts and lines, the console, the log callback.
    public static class DebugProbe
    {
        // Debug's null texts and its lines; LogWarning and LogError of null throw before logging.
        public static string DebugCalls()
        {
            Debug.Log(null);
            Debug.Log("with context", null);
            Debug.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 1, 1), new Color(1, 0, 0, 1));
            Debug.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 1, 1), new Color(1, 0, 0, 1), 2.0f, false);
            Debug.DrawRay(new Vector3(1, 2, 3), new Vector3(0, 0, 0));
            Debug.DrawRay(new Vector3(1, 2, 3), new Vector3(0, 1, 0), new Color(0, 0, 1, 1), 1.0f, true);
            return Raises<NullReferenceException>(() => Debug.LogWarning(null)) +
                   Raises<NullReferenceException>(() => Debug.LogError(null));
        }
    }

    public static class ConsoleProbe
    {
        public static void ConsoleWrites()
        {
            Console.Write("one console write");
            Console.Write('x');
            Console.WriteLine("a console line");
        }

        public static void ConsoleLineEnds()
        {
            Console.WriteLine();
            Console.WriteLine((string)null);
            Console.WriteLine("{0} line", "formatted");
        }
    }

    // A log callback that counts what reaches it; the thrower fails on every entry.
    public static class LogCallbackProbe
    {
        public static int s_Count;
        public static string s_Last = "";

        static void Count(string condition, string stackTrace, LogType type)
        {
            Interlocked.Increment(ref s_Count);
            s_Last = type + ": " + condition;
        }

        static void Throw(string condition, string stackTrace, LogType type)
        {
            throw new InvalidOperationException("callback failure");
        }

        public static void Register(bool threaded)
        {
            if (threaded)
                Application.RegisterLogCallbackThreaded(Count);
            else
                Application.RegisterLogCallback(Count);
        }

        public static void RegisterThrowing()
        {
            Application.RegisterLogCallback(Throw);
        }

        public static void RegisterNull()
        {
            Application.RegisterLogCallback(null);
        }

        // Stores the counter without telling the engine: it counts only while the engine's hook is still there.
        public static void StoreWithoutTellingTheEngine()
        {
            typeof(Application).GetField("s_LogCallbackHandler", BindingFlags.NonPublic | BindingFlags.Static)
                .SetValue(null, new Application.LogCallback(Count));
        }

        public static int Received()
        {
            return s_Count;
        }

        public static string Last()
        {
            return s_Last;
        }
    }
}
