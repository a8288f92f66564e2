using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace VezudEngine
{
    // Turns managed stack traces and exception chains into the text the engine prints:
    // one line per frame, "Namespace.Type:Method(ParamTypes) (at file:line)".
    public static class StackTraceUtility
    {
        static string s_ProjectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            s_ProjectFolder = folder ?? "";
        }

        public static string ExtractStackTrace()
        {
            return ExtractFormattedStackTrace(new StackTrace(1, true));
        }

        public static string ExtractStringFromException(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + "\n" + stackTrace;
        }

        internal static void ExtractStringFromExceptionInternal(object exceptiono, out string message,
                                                                out string stackTrace)
        {
            if (exceptiono == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");
            Exception exception = exceptiono as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception");

            StringBuilder builder = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
            message = "";
            string chain = "";
            while (exception != null)
            {
                chain = chain.Length == 0 ? exception.StackTrace : exception.StackTrace + "\n" + chain;
                string name = exception.GetType().Name;
                if (exception.Message != null && exception.Message.Trim().Length != 0)
                    name += ": " + exception.Message;
                message = name;
                if (exception.InnerException != null)
                    chain = "Rethrow as " + name + "\n" + chain;
                exception = exception.InnerException;
            }
            builder.Append(chain + "\n");
            builder.Append(ExtractFormattedStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        // Rewrites a trace of the class library's format ("  at Type.Method (args) [0x0] in file:line").
        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;
            string[] lines = oldString.Split('\n');
            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i].Trim();
                if (line.Length == 0 || line.StartsWith("--- End of"))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith("VezudEngine.Debug:Internal_Log"))
                    break;
                if (line.Contains("(wrapper managed-to-native)") || line.Contains("(wrapper delegate-invoke)") ||
                    line.Contains("(wrapper runtime-invoke)"))
                    continue;
                if (line.StartsWith("at "))
                    line = line.Remove(0, 3);
                int open = line.IndexOf("[0x");
                int close = open >= 0 ? line.IndexOf("]", open) : -1;
                if (open >= 0 && close > open)
                    line = line.Remove(open, close - open + 1);
                line = line.Replace("  ", " ");
                line = line.Replace("<filename unknown>", "");
                if (s_ProjectFolder.Length != 0)
                    line = line.Replace(s_ProjectFolder, "");
                line = line.Replace('\\', '/');
                int location = line.LastIndexOf(" in ");
                if (location >= 0)
                {
                    line = line.Remove(location, 4);
                    line = line.Insert(location, " (at ");
                    line += ")";
                }
                builder.Append(line).Append('\n');
            }
            return builder.ToString();
        }

        internal static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null || method.DeclaringType == null)
                    continue;
                Type type = method.DeclaringType;
                if (!string.IsNullOrEmpty(type.Namespace))
                    builder.Append(type.Namespace).Append('.');
                builder.Append(type.Name).Append(':').Append(method.Name).Append('(');
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        builder.Append(", ");
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(')');
                string file = frame.GetFileName();
                if (file != null && !(type.Name == "Debug" && type.Namespace == "VezudEngine"))
                {
                    file = file.Replace('\\', '/');
                    if (s_ProjectFolder.Length != 0 && file.StartsWith(s_ProjectFolder))
                        file = file.Substring(s_ProjectFolder.Length);
                    builder.Append(" (at ").Append(file).Append(':').Append(frame.GetFileLineNumber()).Append(')');
                }
                builder.Append('\n');
            }
            return builder.ToString();
        }
    }
}
