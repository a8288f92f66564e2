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
        const string kLineEnd = "\n";
        const string kNamespaceSeparator = ".";
        const string kMemberSeparator = ":";
        const string kParametersOpen = "(";
        const string kParametersClose = ")";
        const string kParameterSeparator = ", ";
        const string kLocationOpen = " (at ";
        const string kMessageSeparator = ": ";
        const string kRethrow = "Rethrow as ";
        // Frames of the log calls themselves carry no location.
        const string kExcludedTypeName = "Debug";
        const string kExcludedTypeNamespace = "VezudEngine";

        // Lines of the runtime's own trace format: "  at Type.Method (args) [0x0001c] in file:line ".
        static readonly string[] kSystemPrefixes = { "System.", "Mono.", "VezudEngine.",
                                                     "at System.", "at Mono.", "at VezudEngine." };
        const string kFrameSkipPrefix = "--- End of";
        const string kStopPrefix = "VezudEngine.Debug:Internal_Log";
        const string kSystemCutMarker = " [0x";
        static readonly string[] kDropMarkers = { "(wrapper managed-to-native)", "(wrapper delegate-invoke)",
                                                  "(wrapper runtime-invoke)" };
        const string kInternalFramePrefix = "at VezudEngine.Debug.";
        const string kCallPrefix = "at ";
        const string kOffsetOpen = "[0x";
        const string kOffsetClose = "]";
        const string kUnknownFile = "<filename unknown>";
        // What removing " [0x0001c]" leaves before the file name.
        const string kLocationMarker = "  in ";

        static string s_ProjectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            s_ProjectFolder = folder ?? "";
        }

        public static string ExtractStackTrace()
        {
            return ExtractFormattedStackTrace(new StackTrace(1, true));
        }

        internal static bool IsSystemStacktraceType(object name)
        {
            string text = (string)name;
            foreach (string prefix in kSystemPrefixes)
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            return false;
        }

        public static string ExtractStringFromException(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + kLineEnd + stackTrace;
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
                chain = chain.Length == 0 ? exception.StackTrace : exception.StackTrace + kLineEnd + chain;
                string name = exception.GetType().Name;
                if (exception.Message != null && exception.Message.Trim().Length != 0)
                    name += kMessageSeparator + exception.Message;
                message = name;
                if (exception.InnerException != null)
                    chain = kRethrow + name + kLineEnd + chain;
                exception = exception.InnerException;
            }
            builder.Append(chain + kLineEnd);
            builder.Append(ExtractFormattedStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        // Rewrites a trace of the runtime's format into the engine's; with strip set, runs of system frames shrink
        // to the last one and the log call's own frames go.
        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;
            string[] lines = oldString.Split('\n');
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();
            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line.StartsWith(kFrameSkipPrefix, StringComparison.Ordinal))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(kStopPrefix, StringComparison.Ordinal))
                    break;
                if (stripEngineInternalInformation && i < lines.Length - 1 && IsSystemStacktraceType(line))
                {
                    if (IsSystemStacktraceType(lines[i + 1]))
                        continue;
                    int cut = line.IndexOf(kSystemCutMarker, StringComparison.Ordinal);
                    if (cut != -1)
                        line = line.Substring(0, cut);
                }
                if (ContainsAny(line, kDropMarkers))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(kInternalFramePrefix, StringComparison.Ordinal) &&
                    line.EndsWith(kOffsetClose, StringComparison.Ordinal))
                    continue;
                if (line.StartsWith(kCallPrefix, StringComparison.Ordinal))
                    line = line.Remove(0, 3);
                int open = line.IndexOf(kOffsetOpen, StringComparison.Ordinal);
                int close = open != -1 ? line.IndexOf(kOffsetClose, open, StringComparison.Ordinal) : -1;
                if (open != -1 && close > open)
                    line = line.Remove(open, close - open + 1);
                line = line.Replace(kUnknownFile, "");
                if (s_ProjectFolder.Length != 0)
                    line = line.Replace(s_ProjectFolder, "");
                line = line.Replace('\\', '/');
                int location = line.LastIndexOf(kLocationMarker, StringComparison.Ordinal);
                if (location != -1)
                {
                    line = line.Remove(location, kLocationMarker.Length);
                    line = line.Insert(location, kLocationOpen);
                    line += kParametersClose;
                }
                builder.Append(line).Append(kLineEnd);
            }
            return builder.ToString();
        }

        static bool ContainsAny(string line, string[] markers)
        {
            foreach (string marker in markers)
                if (line.IndexOf(marker, StringComparison.Ordinal) != -1)
                    return true;
            return false;
        }

        internal static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                string ns = type.Namespace;
                if (!string.IsNullOrEmpty(ns))
                    builder.Append(ns).Append(kNamespaceSeparator);
                builder.Append(type.Name).Append(kMemberSeparator).Append(method.Name).Append(kParametersOpen);
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        builder.Append(kParameterSeparator);
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(kParametersClose);
                string file = frame.GetFileName();
                if (file != null && !(type.Name == kExcludedTypeName && type.Namespace == kExcludedTypeNamespace))
                {
                    builder.Append(kLocationOpen);
                    if (s_ProjectFolder.Length != 0 && file.StartsWith(s_ProjectFolder, StringComparison.Ordinal))
                        file = file.Substring(s_ProjectFolder.Length);
                    builder.Append(file).Append(kMemberSeparator).Append(frame.GetFileLineNumber());
                    builder.Append(kParametersClose);
                }
                builder.Append(kLineEnd);
            }
            return builder.ToString();
        }
    }
}
