#pragma once

#include <cstdarg>
#include <string>

#include "Runtime/Utilities/Types.h"

// Log types handed to the script log callback.
enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// Mode bits of a log entry and the composite values the engine reports with.
namespace LogMode
{
constexpr UInt32 kError = 0x1;
constexpr UInt32 kAssert = 0x2;
constexpr UInt32 kLog = 0x4;
constexpr UInt32 kScriptingManagerError = 0x44;
constexpr UInt32 kWarning = 0x200;
constexpr UInt32 kScriptClassError = 0x804;
constexpr UInt32 kFatal = 0x8011;
constexpr UInt32 kScriptLog = 0x4400;
constexpr UInt32 kScriptWarning = 0x4200;
constexpr UInt32 kScriptError = 0x4100;
constexpr UInt32 kScriptException = 0x20104;

constexpr UInt32 kExceptionBit = 0x20000;
constexpr UInt32 kErrorBits = 0x2951;
constexpr UInt32 kAssertBit = 0x2;
constexpr UInt32 kWarningBits = 0x1280;
} // namespace LogMode

LogType LogTypeFromMode(UInt32 mode);

// The engine's log entry: printed on the console in its two-line form and handed to the script callback.
void LogMessageWithLocation(const char* message, SInt32 errorNumber, const char* file, SInt32 line, UInt32 mode,
                            SInt32 instanceID, SInt32 identifier);
void LogStringWithLocation(const std::string& message, SInt32 errorNumber, const char* file, SInt32 line, UInt32 mode,
                           SInt32 instanceID, SInt32 identifier);

// consoleStack null means "none"; an empty text still appends the line feed.
void FormatLogMessage(const char* message, const char* stackTrace, const char* consoleStack, SInt32 errorNumber,
                      const char* file, SInt32 line, UInt32 mode, SInt32 instanceID, SInt32 identifier);

typedef void (*LogEntryCallback)(const std::string& message, const std::string& stackTrace, LogType type);
void SetLogEntryCallback(LogEntryCallback callback, bool threaded);

// Console printer. The output does not depend on the log type.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleVPrintf(LogType type, const char* format, va_list args);
void ErrorConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AssertConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WarningConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every console text in place of standard output while installed (log capture, the player's log file).
typedef void (*ConsoleHook)(LogType type, const char* text, void* userData);
void SetConsoleHook(ConsoleHook hook, void* userData);
void GetConsoleHook(ConsoleHook* hook, void** userData);

#define VEZUD_LOG_AT(message, mode, instanceID)                                                                        \
    LogStringWithLocation((message), 0, __FILE__, __LINE__, (mode), (instanceID), 0)

#define ErrorString(message) VEZUD_LOG_AT(message, LogMode::kError, 0)
#define ErrorStringObject(message, object)                                                                             \
    VEZUD_LOG_AT(message, LogMode::kError, (object) ? (object)->GetInstanceID() : 0)
#define WarningString(message) VEZUD_LOG_AT(message, LogMode::kWarning, 0)
#define WarningStringObject(message, object)                                                                           \
    VEZUD_LOG_AT(message, LogMode::kWarning, (object) ? (object)->GetInstanceID() : 0)
#define LogString(message) VEZUD_LOG_AT(message, LogMode::kLog, 0)
#define FatalErrorString(message) VEZUD_LOG_AT(message, LogMode::kFatal, 0)
