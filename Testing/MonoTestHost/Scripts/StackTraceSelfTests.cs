using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;
using VezudEngine;

// Frames of a type outside any namespace.
public static class NamespacelessFrames
{
    public static StackTrace Here()
    {
        return new StackTrace(0, true);
    }

    public static StackTrace WithArguments(int count, string name)
    {
        return new StackTrace(0, true);
    }
}

namespace VezudTests
{
    // The engine's stack-trace text: frames formatted from the runtime's stack traces, the runtime's own trace text
    // rewritten, exception chains.
    public static partial class SelfTests
    {
        static object CallStackTraceUtility(string name, params object[] arguments)
        {
            return CallGUI(typeof(StackTraceUtility), name, arguments);
        }

        static string FirstLine(string text)
        {
            int end = text.IndexOf('\n');
            return end == -1 ? text : text.Substring(0, end);
        }

        // The line of the statement that holds the marker in this file.
        static int LineOf(string marker)
        {
            string[] lines = System.IO.File.ReadAllLines(new StackTrace(0, true).GetFrame(0).GetFileName());
            for (int i = 0; i < lines.Length; i++)
                if (lines[i].Contains(marker) && !lines[i].Contains("LineOf"))
                    return i + 1;
            return -1;
        }

        public static string StackTraceSystemTypes()
        {
            StringBuilder failures = new StringBuilder();
            string[] system = { "System.Int32:Parse(String)", "Mono.Runtime:GetDisplayName()", "VezudEngine.GUI:Button()",
                                "at System.Linq.Enumerable.First ()", "at Mono.Xml.Parser.Parse ()",
                                "at VezudEngine.GUIUtility.CheckOnGUI ()" };
            foreach (string line in system)
                Expect(failures, (bool)CallStackTraceUtility("IsSystemStacktraceType", line), "system: " + line);
            string[] near = { "Systems.Foo:Bar()", "system.Foo:Bar()", "VezudEngineX.A:B()", "at  System.A.B ()", "Game.System.A:B()", "" };
            foreach (string line in near)
                Expect(failures, !(bool)CallStackTraceUtility("IsSystemStacktraceType", line), "not system: " + line);
            Expect(failures, GUIThrows<InvalidCastException>(() => CallStackTraceUtility("IsSystemStacktraceType", 3)),
                   "a name that is no string");
            return failures.ToString();
        }

        public static string StackTraceFormattedFrames()
        {
            StringBuilder failures = new StringBuilder();
            string file = new StackTrace(0, true).GetFrame(0).GetFileName();
            string here = (string)CallStackTraceUtility("ExtractFormattedStackTrace", NamespacelessFrames.Here());
            Expect(failures, FirstLine(here) == "NamespacelessFrames:Here() (at " + file + ":" + LineOf("return new StackTrace(0, true);") + ")",
                   "no namespace, no parameters: " + FirstLine(here));
            string arguments = (string)CallStackTraceUtility("ExtractFormattedStackTrace", NamespacelessFrames.WithArguments(1, ""));
            Expect(failures, FirstLine(arguments).StartsWith("NamespacelessFrames:WithArguments(Int32, String) (at " + file + ":"),
                   "parameters: " + FirstLine(arguments));
            Expect(failures, here.Contains("\nVezudTests.SelfTests:StackTraceFormattedFrames() (at " + file + ":"),
                   "the caller with its namespace: " + here);
            string fileless = (string)CallStackTraceUtility("ExtractFormattedStackTrace", new StackTrace(0, false));
            Expect(failures, FirstLine(fileless) == "VezudTests.SelfTests:StackTraceFormattedFrames()",
                   "no file, no location: " + FirstLine(fileless));
            // The log calls' own frames carry no location even where the runtime knows their file.
            StackTrace logged = null;
            try
            {
                VezudEngine.Debug.LogError(null);
            }
            catch (NullReferenceException e)
            {
                logged = new StackTrace(e, true);
            }
            Expect(failures, logged != null && logged.GetFrame(0).GetFileName() != null, "the log call's frame has a file");
            string excluded = (string)CallStackTraceUtility("ExtractFormattedStackTrace", logged);
            Expect(failures, FirstLine(excluded) == "VezudEngine.Debug:LogError(Object)", "excluded type: " + FirstLine(excluded));
            return failures.ToString();
        }

        public static string StackTraceRuntimeTextRewritten()
        {
            StringBuilder failures = new StringBuilder();
            FieldInfo folderField = typeof(StackTraceUtility).GetField("s_ProjectFolder", kStatic);
            object folder = folderField.GetValue(null);
            try
            {
                CallStackTraceUtility("SetProjectFolder", "/proj/");
                string trace =
                    "  at System.Linq.Enumerable.First[TSource] (System.Collections.Generic.IEnumerable`1[T] source) [0x00010] in <1a2b>:0 \n" +
                    "  at System.Linq.Enumerable.Single[TSource] (System.Collections.Generic.IEnumerable`1[T] source) [0x0002a] in <1a2b>:0 \n" +
                    "  at Game.Player.Jump (System.Int32 height) [0x00012] in /proj/Assets/Player.cs:42 \n" +
                    "  at (wrapper managed-to-native) System.Object.__icall_wrapper_mono_helper(intptr)\n" +
                    "   --- End of inner exception stack trace ---\n" +
                    "  at Game.Player.Update () [0x00001] in <filename unknown>:0 \n" +
                    "VezudEngine.Debug:Internal_Log(Int32, String, Object)\n" +
                    "Game.Player:Update() (at Assets/Player.cs:9)\n";
                string stripped = (string)CallStackTraceUtility("PostprocessStacktrace", trace, true);
                string expected = "System.Linq.Enumerable.Single[TSource] (System.Collections.Generic.IEnumerable`1[T] source)\n" +
                                  "Game.Player.Jump (System.Int32 height) (at Assets/Player.cs:42)\n" +
                                  "Game.Player.Update () (at :0)\n";
                Expect(failures, stripped == expected, "stripped:\n" + stripped);
                string kept = (string)CallStackTraceUtility("PostprocessStacktrace", trace, false);
                Expect(failures, kept.StartsWith("System.Linq.Enumerable.First[TSource] (System.Collections.Generic.IEnumerable`1[T] source) (at <1a2b>:0)\n") &&
                                     kept.EndsWith("VezudEngine.Debug:Internal_Log(Int32, String, Object)\nGame.Player:Update() (at Assets/Player.cs:9)\n"),
                       "without strip every frame stays:\n" + kept);
                CallStackTraceUtility("SetProjectFolder", "C:\\proj\\");
                string windows = (string)CallStackTraceUtility("PostprocessStacktrace", "  at Game.A.B () [0x00000] in C:\\proj\\Assets\\Sub\\A.cs:7 ", true);
                Expect(failures, windows == "Game.A.B () (at Assets/Sub/A.cs:7)\n", "backslash path: " + windows);
                Expect(failures, (string)CallStackTraceUtility("PostprocessStacktrace", null, true) == "", "null trace");
            }
            finally
            {
                folderField.SetValue(null, folder);
            }
            return failures.ToString();
        }

        static void ThrowChain()
        {
            try
            {
                try
                {
                    throw new ArgumentException("innermost");
                }
                catch (Exception e)
                {
                    throw new InvalidOperationException("middle", e);
                }
            }
            catch (Exception e)
            {
                throw new NotSupportedException("   ", e);
            }
        }

        public static string StackTraceExceptionChains()
        {
            StringBuilder failures = new StringBuilder();
            Exception chain = null;
            try
            {
                ThrowChain();
            }
            catch (Exception e)
            {
                chain = e;
            }
            object[] arguments = { chain, null, null };
            MethodInfo extract = typeof(StackTraceUtility).GetMethod("ExtractStringFromExceptionInternal", kStatic);
            extract.Invoke(null, arguments);
            string message = (string)arguments[1], trace = (string)arguments[2];
            Expect(failures, message == "ArgumentException: innermost", "message " + message);
            int rethrows = trace.Split(new string[] { "Rethrow as " }, StringSplitOptions.None).Length - 1;
            Expect(failures, rethrows == 2, rethrows + " rethrow lines in\n" + trace);
            // Innermost first; a blank message leaves the bare type name.
            int middle = trace.IndexOf("Rethrow as InvalidOperationException: middle\n");
            int outer = trace.IndexOf("Rethrow as NotSupportedException\n");
            Expect(failures, middle > 0 && outer > middle, "rethrow order in\n" + trace);
            Expect(failures, StackTraceUtility.ExtractStringFromException(chain).StartsWith("ArgumentException: innermost\n"),
                   "message and trace");
            Expect(failures, GUIThrows<ArgumentException>(() => StackTraceUtility.ExtractStringFromException(null)) &&
                                 GUIThrows<ArgumentException>(() => StackTraceUtility.ExtractStringFromException("text")),
                   "null and non-exception arguments");
            return failures.ToString();
        }
    }
}

namespace VezudTests
{
    // Stands in for the trace rewriting when it fails.
    public static class BrokenPostprocessing
    {
        public static string Postprocess(string trace, bool strip)
        {
            throw new InvalidOperationException("postprocessing failed");
        }
    }
}
