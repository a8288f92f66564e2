#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

// Open modes of File::Open.
enum FilePermission
{
    kReadPermission = 0,      // "rb"
    kWritePermission = 1,     // "wb": create or truncate
    kReadWritePermission = 2, // "r+b": an existing file
    kAppendPermission = 3,    // "ab": the position starts at the end
};

// Open behaviour bits of File::Open.
enum FileOpenBehaviour
{
    kNormalBehaviour = 0,
    kSilentBehaviour = 1, // no error message on failure
    kRetryBehaviour = 2,  // up to 5 attempts, 0.2 s apart
};

// Operations of LockFile (the flock values).
enum FileLockOperation
{
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// A C stream with its own position bookkeeping. Positioned reads and writes seek only when the position
// they ask for differs from the tracked one; a failed seek or positioned transfer leaves the position at -1.
class File
{
public:
    File() = default;
    // Closes a stream the caller left open.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, int permission, int behaviour = kNormalBehaviour);
    // False when the stream could not be closed cleanly (buffered data may be lost); the file is closed anyway.
    bool Close();
    bool IsOpen() const { return m_File != nullptr; }

    // Returns the number of bytes read; fewer at the end of the file, 0 on failure.
    int Read(int offset, void* buffer, int length);
    bool Write(int offset, const void* data, int length);
    bool Write(const void* data, int length);

    int GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }
    FILE* GetHandle() const { return m_File; }

private:
    int m_Position = 0;
    std::string m_Path;
    FILE* m_File = nullptr;
};

// The pause between the attempts of a retrying File::Open (0.2 s); tests shorten it.
void SetFileOpenRetryDelay(double seconds);

bool IsAbsolutePath(const std::string& path);
std::string PathToAbsolutePath(const std::string& path);
// The folder relative paths are resolved against; engine start-up sets it to the data folder.
std::string GetCurrentDirectory();
void SetCurrentDirectory(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool CreateDirectory(const std::string& path);
// Recursive; symbolic links are removed, not followed.
bool DeleteFileOrDirectory(const std::string& path);
// Inserts the joined path of every entry that is not hidden, "CVS", a backup ("~") or a temporary (".tmp") file.
bool GetFolderContentsAtPath(const std::string& folder, std::set<std::string>& contents);
bool IsFileOrDirectoryInUse(const std::string& path);
bool LockFile(File& file, int operation, bool blocking);

int GetFileLength(const std::string& path);
bool ReadFileIntoString(std::string& contents, const std::string& path);
// True when exactly length bytes were read at the position.
bool ReadFromFile(const std::string& path, void* buffer, int position, int length);
// Replaces the file as a whole: the bytes go to a temporary file beside it, which is flushed to disk and then
// renamed over the old one, so a crash leaves either the old or the new contents.
bool WriteBytesToFile(const void* data, int length, const std::string& path);

std::string JoinPath(const std::string& a, const std::string& b);
std::string AppendExtension(const std::string& name, const std::string& extension);
std::string DeletePathNameExtension(const std::string& path);
std::string GetLastPathNameComponent(const std::string& path);
std::string DeleteLastPathNameComponent(const std::string& path);
void ConvertBackslashesToSlashes(std::string& path);
void ConvertSeparatorsToPlatform(std::string& path);
std::vector<std::string> SplitString(const char* text, size_t length, char separator);

// The folder holding "Data": the player's folder unless the player or a test sets another.
std::string GetApplicationBundlePath();
void SetApplicationBundlePath(const std::string& path);
std::string GetDataPath();
std::string GetStreamingAssetsPath();
// The user's caches and documents folders, created when missing; empty when unknown or not creatable.
std::string GetTemporaryCachePath();
std::string GetPersistentDataPath();
