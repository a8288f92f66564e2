/*
 * Routes log entries to a script callback and to the console. FormatLogMessage turns the mode bits
 * into a LogType and hands message and stack trace to the registered callback. It then builds the
 * console text with file, line and optional error number, and prints it through the printer for
 * that type. Console text goes to an installed ConsoleHook if there is one, otherwise to standard
 * output; a report raised on a thread that is already formatting one returns without output.
 */
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Set to 1 while FormatLogMessage runs on this thread; a nested report, such as one logged from
// inside the callback, sees it and is dropped.
thread_local int t_InsideFormatter = 0;

LogEntryCallback g_LogCallback = nullptr;
bool g_LogCallbackThreaded = false;

std::atomic<ConsoleHook> g_ConsoleHook{nullptr};
std::atomic<void*> g_ConsoleHookUserData{nullptr};

void PrintConsoleText(LogType type, const char* text)
{
    ConsoleHook hook = g_ConsoleHook.load(std::memory_order_acquire);
    if (hook != nullptr)
    {
        hook(type, text, g_ConsoleHookUserData.load(std::memory_order_acquire));
        return;
    }
    FILE* stream = stdout;
    if (stream == nullptr)
        return;
    std::fputs(text, stream);
    std::fflush(stream);
}
} // namespace

// Checks run in priority order, so a mode with several bits takes the first match: 0x20104
// contains error bit 0x100 but is an exception, and 0x3 (error and assert) is an error.
LogType LogTypeFromMode(UInt32 mode)
{
    if (mode & LogMode::kExceptionBit)
        return kLogTypeException;
    if (mode & LogMode::kErrorBits)
        return kLogTypeError;
    if (mode & LogMode::kAssertBit)
        return kLogTypeAssert;
    if (mode & LogMode::kWarningBits)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void SetLogEntryCallback(LogEntryCallback callback, bool threaded)
{
    g_LogCallback = callback;
    g_LogCallbackThreaded = threaded;
}

void SetConsoleHook(ConsoleHook hook, void* userData)
{
    // The user data is stored before the hook, so a printer that acquires the new hook also reads
    // the data stored with it.
    g_ConsoleHookUserData.store(userData, std::memory_order_release);
    g_ConsoleHook.store(hook, std::memory_order_release);
}

void GetConsoleHook(ConsoleHook* hook, void** userData)
{
    *hook = g_ConsoleHook.load(std::memory_order_acquire);
    *userData = g_ConsoleHookUserData.load(std::memory_order_acquire);
}

void ConsoleVPrintf(LogType type, const char* format, va_list args)
{
    std::string text = VFormat(format, args);
    PrintConsoleText(type, text.c_str());
}

#define DEFINE_CONSOLE_PRINTF(Name, Type)                                                                              \
    void Name(const char* format, ...)                                                                                 \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        ConsoleVPrintf(Type, format, args);                                                                            \
        va_end(args);                                                                                                  \
    }

DEFINE_CONSOLE_PRINTF(ConsolePrintf, kLogTypeLog)
DEFINE_CONSOLE_PRINTF(ErrorConsolePrintf, kLogTypeError)
DEFINE_CONSOLE_PRINTF(AssertConsolePrintf, kLogTypeAssert)
DEFINE_CONSOLE_PRINTF(WarningConsolePrintf, kLogTypeWarning)
DEFINE_CONSOLE_PRINTF(LogConsolePrintf, kLogTypeLog)

namespace
{
void PrintForType(LogType type, const char* format, const char* text, long errorNumber, const char* file, long line,
                  bool withError)
{
    typedef void (*Printer)(const char*, ...);
    // Exceptions print through the error printer, so a hook receives kLogTypeError for them.
    Printer printer = type == kLogTypeError       ? &ErrorConsolePrintf
                      : type == kLogTypeAssert    ? &AssertConsolePrintf
                      : type == kLogTypeWarning   ? &WarningConsolePrintf
                      : type == kLogTypeException ? &ErrorConsolePrintf
                                                  : &LogConsolePrintf;
    // The two formats take different arguments: with the error number they are text, errorNumber,
    // file, line; without it errorNumber is left out so %s and %li line up with file and line.
    if (withError)
        printer(format, text, errorNumber, file, line);
    else
        printer(format, text, file, line);
}
} // namespace

void FormatLogMessage(const char* message, const char* stackTrace, const char* consoleStack, SInt32 errorNumber,
                      const char* file, SInt32 line, UInt32 mode, SInt32 /*instanceID*/, SInt32 /*identifier*/)
{
    if (t_InsideFormatter == 1)
        return;

    LogType type = LogTypeFromMode(mode);
    t_InsideFormatter = 1;

    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    LogEntryCallback callback = g_LogCallback;
    // Without the threaded flag the callback runs only on the main thread; reports from other
    // threads still reach the console below.
    if (callback != nullptr && (g_LogCallbackThreaded || Thread::CurrentThreadIsMainThread()))
        callback(message, stackTrace != nullptr ? stackTrace : "", type);

    std::string text = message;
    if (consoleStack != nullptr)
    {
        // The line feed is added even for an empty console stack, which makes the text multi-line
        // and selects the two-line format.
        text += '\n';
        text += consoleStack;
    }

    // Example: "One line" with no console stack prints "One line (Filename: f Line: 1)\n", while
    // any line feed gives "text \n(Filename: f Line: 1)\n\n".
    bool multiLine = text.find('\n') != std::string::npos;
    // The formats carry %li (long); pass long values so the varargs match on every ABI.
    if (errorNumber != 0)
    {
        const char* format =
            multiLine ? "%s \n(Error: %li Filename: %s Line: %li)\n\n" : "%s (Error: %li Filename: %s Line: %li)\n";
        PrintForType(type, format, text.c_str(), errorNumber, file, line, true);
    }
    else
    {
        const char* format = multiLine ? "%s \n(Filename: %s Line: %li)\n\n" : "%s (Filename: %s Line: %li)\n";
        PrintForType(type, format, text.c_str(), 0, file, line, false);
    }

    t_InsideFormatter = 0;
}

void LogMessageWithLocation(const char* message, SInt32 errorNumber, const char* file, SInt32 line, UInt32 mode,
                            SInt32 instanceID, SInt32 identifier)
{
    // Empty stack trace and console stack, so engine reports always take the two-line console
    // form.
    FormatLogMessage(message, "", "", errorNumber, file, line, mode, instanceID, identifier);
}

void LogStringWithLocation(const std::string& message, SInt32 errorNumber, const char* file, SInt32 line, UInt32 mode,
                           SInt32 instanceID, SInt32 identifier)
{
    LogMessageWithLocation(message.c_str(), errorNumber, file, line, mode, instanceID, identifier);
}
