/*
 * Logs managed exceptions as single engine log entries, each with the message, a rewritten stack
 * trace and a source file and line. LogScriptException asks a managed helper for the message and
 * raw trace. PostprocessStackTrace then rewrites a copy of that trace with another managed method.
 * GetFirstProjectStackFrame scans the rewritten text for "(at file:line)" frames and picks the
 * location. The project folder set by SetScriptingProjectFolder decides which absolute paths count
 * as project files.
 */
#include "Runtime/Mono/ScriptException.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Allocated on the first SetScriptingProjectFolder call and reused after that; null means no
// folder was ever set.
std::string* s_ProjectFolder = nullptr;
} // namespace

void SetScriptingProjectFolder(const std::string& folder)
{
    if (s_ProjectFolder == nullptr)
        s_ProjectFolder = VEZUD_NEW(std::string, kMemMono)();
    *s_ProjectFolder = folder;
}

const std::string& GetScriptingProjectFolder()
{
    // Returned when no folder was set, so callers always get a valid reference.
    static const std::string s_Empty;
    return s_ProjectFolder != nullptr ? *s_ProjectFolder : s_Empty;
}

bool IsProjectFile(const std::string& path)
{
    const std::string& folder = GetScriptingProjectFolder();
    // A path counts if it starts with the folder, or if it is empty or relative. With folder
    // "/project/": "/project/Assets/A.cs" and "Assets/A.cs" are true, and "/usr/lib/A.cs" is
    // false.
    return (!folder.empty() && path.compare(0, folder.size(), folder) == 0) || path.empty() || path[0] != '/';
}

bool ParseNextStackFrame(const std::string& trace, size_t& position, int& line, std::string& file)
{
    // The search starts at position, which is the previous frame's colon, so each call moves on to
    // the next "(at ".
    size_t open = trace.find("(at ", position);
    if (open == std::string::npos)
        return false;
    size_t colon = trace.find(':', open + 4);
    if (colon == std::string::npos)
        return false;
    // The file is the text between "(at " and the next colon; backslashes then become slashes, so
    // "Assets\F.cs" becomes "Assets/F.cs".
    file = trace.substr(open + 4, colon - (open + 4));
    ConvertBackslashesToSlashes(file);
    line = 0;
    // Reads the digits after the colon, so ":77)" gives 77; no digits gives 0.
    for (size_t i = colon + 1; i < trace.size() && trace[i] >= '0' && trace[i] <= '9'; ++i)
        line = line * 10 + (trace[i] - '0');
    position = colon;
    return true;
}

void GetFirstProjectStackFrame(const std::string& trace, int& line, std::string& file)
{
    // When the trace has no frame at all, line and file keep the caller's values, for example -1
    // and "".
    size_t position = 0;
    int firstLine;
    std::string firstFile;
    if (!ParseNextStackFrame(trace, position, firstLine, firstFile))
        return;
    line = firstLine;
    file = firstFile;
    // The first frame is kept when it is a project file. Otherwise the first later frame with a
    // relative path wins, so "/usr/lib/System.cs:5", "/other/E.cs:9", "Assets\F.cs:77" gives 77
    // and "Assets/F.cs".
    if (IsProjectFile(firstFile))
        return;
    int nextLine;
    std::string nextFile;
    while (ParseNextStackFrame(trace, position, nextLine, nextFile))
    {
        if (!nextFile.empty() && nextFile[0] != '/')
        {
            line = nextLine;
            file = nextFile;
            return;
        }
    }
}

void PostprocessStackTrace(const char* trace, std::string& out)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().postprocessStacktrace : nullptr;
    // Without a manager or method, out is left as the caller filled it.
    if (method == nullptr)
        return;
    // Passed as the helper's second argument, after the trace string.
    MonoBoolean strip = 1;
    void* arguments[] = {CreateScriptingString(trace), &strip};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    // When the managed rewrite throws, out keeps its previous text.
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    out = MonoStringToCpp(reinterpret_cast<MonoString*>(result));
}

// Casts and forwards to the MonoException overload.
void LogScriptException(MonoObject* exception, SInt32 instanceID, const std::string& prefix)
{
    LogScriptException(reinterpret_cast<MonoException*>(exception), instanceID, prefix);
}

void LogScriptException(MonoException* exception, SInt32 instanceID, const std::string& prefix)
{
    if (exception == nullptr)
        return;
    MonoString* message = nullptr;
    MonoString* stackTrace = nullptr;
    MonoManager* manager = GetMonoManagerIfExists();
    MonoMethod* extract = manager != nullptr ? manager->GetCommonClasses().extractStringFromException : nullptr;
    if (extract != nullptr)
    {
        // The helper fills message and stackTrace through the pointers.
        void* arguments[] = {exception, &message, &stackTrace};
        MonoObject* thrown = nullptr;
        mono_runtime_invoke(extract, nullptr, arguments, &thrown);
        if (thrown != nullptr)
        {
            ErrorString("Couldn't extract exception string from exception (another exception of class '" +
                        GetClassNameString(mono_object_get_class(thrown)) +
                        "' was thrown while processing the stack trace)");
            // No script-exception entry is logged in this case; the error line is the only output.
            return;
        }
    }
    else
    {
        // Without the managed helper: the exception's own class name.
        message =
            CreateScriptingString(mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(exception))));
    }

    std::string text = prefix + MonoStringToCpp(message);
    std::string rawTrace = MonoStringToCpp(stackTrace);
    std::string processed;
    // Stays -1 with an empty file when there is no trace or no frame is found.
    int line = -1;
    std::string file;
    if (!rawTrace.empty())
    {
        // Seeded with the raw trace so that a failed rewrite still leaves usable text.
        processed = rawTrace;
        PostprocessStackTrace(rawTrace.c_str(), processed);
        GetFirstProjectStackFrame(processed, line, file);
    }
    // Both the rewritten and the raw trace are passed, along with the chosen file and line.
    FormatLogMessage(text.c_str(), processed.c_str(), rawTrace.c_str(), 0, file.c_str(), line,
                     LogMode::kScriptException, instanceID, 0);
}
