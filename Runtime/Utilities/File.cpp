/*
 * Wraps C stdio streams in File objects that keep their own record of the stream position, and
 * builds path, folder, locking and whole-file helpers on top of them. Relative paths go through
 * PathToAbsolutePath, which joins them to a process-wide current-directory string set by
 * SetCurrentDirectory. The bundle path is a second shared string, guarded by a mutex and filled
 * from the executable's folder when first needed. The read helpers open a File, size it with
 * StreamLength and read it with the positioned Read. WriteBytesToFile writes to a GUID-named
 * temporary file and renames it over the target. Listing, deletion and in-use checks call POSIX
 * directory, stat and flock functions directly.
 */
#include "Runtime/Utilities/File.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UserFolders.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by the FilePermission value, so Open has to reject anything outside 0..3 before using
// it.
const char* const kStreamModes[] = {"rb", "wb", "r+b", "ab"};
constexpr int kOpenAttempts = 5;
// Atomic, so a test can change the delay while another thread is inside a retrying Open.
std::atomic<double> g_RetryDelay{0.2};

// A function-local static, built on first use. Until SetCurrentDirectory runs it is empty, and
// JoinPath then returns a relative path unchanged, so the path stays relative to the process
// working directory.
std::string& CurrentDirectoryString()
{
    static std::string directory;
    return directory;
}

// Case-insensitive for "cvs" and ".tmp": "x.TMP" has length 5, and its last four characters ".TMP"
// match. An empty name counts as ignored.
bool IsIgnoredName(const char* name)
{
    size_t length = std::strlen(name);
    if (length == 0 || name[0] == '.' || name[length - 1] == '~')
        return true;
    if (StrICmp(name, "cvs") == 0)
        return true;
    return length >= 4 && StrICmp(name + length - 4, ".tmp") == 0;
}

// Returns 0 or the errno of the first failure, and stops there, leaving the remaining entries in
// place. lstat does not follow links, so a symbolic link to a folder is unlinked as a file and its
// target is kept.
int DeleteRecursive(const std::string& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str()) == 0 ? 0 : errno;

    DIR* directory = opendir(path.c_str());
    if (directory == nullptr)
        return errno;
    while (dirent* entry = readdir(directory))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Recurses once per level of the tree, and closes this directory stream before passing an
        // error up.
        int error = DeleteRecursive(path + "/" + entry->d_name);
        if (error != 0)
        {
            closedir(directory);
            return error;
        }
    }
    closedir(directory);
    // rmdir succeeds only on an empty folder, so it must come after every entry has been removed.
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

std::string& BundlePathString()
{
    static std::string path;
    return path;
}

std::mutex& BundlePathMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The folder of the running executable.
std::string ExecutableFolder()
{
    // Uses the Linux /proc link to the running binary. Any failure gives the empty string, which
    // GetApplicationBundlePath will derive again on its next call.
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::string();
    return executable.parent_path().string();
}

// The length of the open file; the stream is put back at the position the File tracks (0 after Open).
long StreamLength(File& file)
{
    // ftell returns -1 on failure, and the callers treat a negative length as an error.
    std::fseek(file.GetHandle(), 0, SEEK_END);
    long length = std::ftell(file.GetHandle());
    std::fseek(file.GetHandle(), 0, SEEK_SET);
    return length;
}

// The create_directories error is ignored. The result is instead decided by checking afterwards,
// so a folder that already existed counts as success, and a path blocked by a regular file gives
// "".
std::string CreatedFolder(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return DirectoryExists(folder) ? folder : std::string();
}
} // namespace

File::~File()
{
    if (m_File != nullptr)
        Close();
}

// Close runs first because it clears m_Path, so the new path must be assigned after it. An
// out-of-range permission is reported even when kSilentBehaviour is set. m_Path keeps the path as
// given, not the absolute one.
bool File::Open(const std::string& path, int permission, int behaviour)
{
    Close();
    m_Path = path;
    if (permission < kReadPermission || permission > kAppendPermission)
    {
        ErrorString("Failed to open file at path: " + path);
        return false;
    }
    std::string absolute = PathToAbsolutePath(path);
    // With retries there are 5 attempts and a sleep before each one after the first, so 4 pauses:
    // at 0.002 s the call takes at least 0.008 s.
    int attempts = (behaviour & kRetryBehaviour) ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(g_RetryDelay.load());
        m_File = std::fopen(absolute.c_str(), kStreamModes[permission]);
        m_Position = 0;
        if (m_File != nullptr)
        {
            if (permission == kAppendPermission)
                m_Position = int(std::ftell(m_File));
            return true;
        }
    }
    if (!(behaviour & kSilentBehaviour))
        ErrorString("Failed to open file at path: " + path);
    return false;
}

// m_File is set to null even when fclose fails, because the stream cannot be used after fclose
// either way. m_Position is left as it is until the next Open resets it.
bool File::Close()
{
    bool closed = true;
    if (m_File != nullptr)
    {
        if (std::fclose(m_File) != 0)
        {
            ErrorString("Closing file " + m_Path);
            closed = false;
        }
        m_File = nullptr;
    }
    m_Path.clear();
    return closed;
}

// Seeks only when offset differs from the tracked position; -1 never matches a valid offset, so
// the call after a failure always seeks. The seek comes before the length check, so a zero-length
// read still moves the position. A short read at end of file returns the smaller count: from
// offset 8 in a 12-byte file, 10 requested gives 4 and the position becomes 12.
int File::Read(int offset, void* buffer, int length)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (offset != m_Position)
    {
        if (std::fseek(m_File, offset, SEEK_SET) != 0)
        {
            m_Position = -1;
            return 0;
        }
        m_Position = offset;
    }
    if (length <= 0)
        return 0;
    size_t count = std::fread(buffer, 1, size_t(length), m_File);
    if (count < size_t(length) && std::ferror(m_File))
    {
        // Clears the error flag so that later reads on this stream are not failed by an old error.
        std::clearerr(m_File);
        m_Position = -1;
        return 0;
    }
    m_Position += int(count);
    return int(count);
}

// Uses the same seek rule as Read. Any short or negative-length write sets the position to -1,
// because how much went out is unknown.
bool File::Write(int offset, const void* data, int length)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (offset != m_Position)
    {
        if (std::fseek(m_File, offset, SEEK_SET) != 0)
        {
            m_Position = -1;
            return false;
        }
        m_Position = offset;
    }
    if (length < 0 || std::fwrite(data, 1, size_t(length), m_File) != size_t(length))
    {
        m_Position = -1;
        return false;
    }
    m_Position += length;
    return true;
}

bool File::Write(const void* data, int length)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (length < 0 || std::fwrite(data, 1, size_t(length), m_File) != size_t(length))
    {
        // Part of the data may have gone out: the stream position is no longer known.
        m_Position = -1;
        return false;
    }
    // An unknown position stays unknown, so that the next positioned call seeks.
    if (m_Position != -1)
        m_Position += length;
    return true;
}

void SetFileOpenRetryDelay(double seconds)
{
    g_RetryDelay.store(seconds);
}

bool IsAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// Only a leading '/' counts as absolute, and any other path is joined to the current-directory
// string.
std::string PathToAbsolutePath(const std::string& path)
{
    if (IsAbsolutePath(path))
        return path;
    return JoinPath(CurrentDirectoryString(), path);
}

std::string GetCurrentDirectory()
{
    return CurrentDirectoryString();
}

void SetCurrentDirectory(const std::string& path)
{
    CurrentDirectoryString() = path;
}

// stat follows symbolic links, so a link to a regular file counts as a file.
bool FileExists(const std::string& path)
{
    struct stat status;
    return stat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat status;
    return stat(PathToAbsolutePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Refuses when a file is in the way and succeeds when the folder already exists. mkdir creates
// only the last level, so a missing parent makes the call fail.
bool CreateDirectory(const std::string& path)
{
    if (FileExists(path))
        return false;
    if (DirectoryExists(path))
        return true;
    return mkdir(PathToAbsolutePath(path).c_str(), 0755) == 0;
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteRecursive(PathToAbsolutePath(path)) == 0;
}

// Adds to the caller's set without clearing it. Each entry is joined to folder as given, so a
// relative folder yields relative entries. Returns false only when the folder cannot be opened.
bool GetFolderContentsAtPath(const std::string& folder, std::set<std::string>& contents)
{
    DIR* directory = opendir(PathToAbsolutePath(folder).c_str());
    if (directory == nullptr)
        return false;
    while (dirent* entry = readdir(directory))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (!IsIgnoredName(entry->d_name))
            contents.insert(JoinPath(folder, entry->d_name));
    }
    closedir(directory);
    return true;
}

// Walks folders recursively and reports true as soon as one file inside is in use; a subfolder
// that cannot be listed counts as not in use. A file counts as in use when it cannot be opened, or
// when a non-blocking exclusive flock on a new descriptor fails. A lock that is obtained is
// released at once.
bool IsFileOrDirectoryInUse(const std::string& path)
{
    if (DirectoryExists(path))
    {
        std::set<std::string> contents;
        if (!GetFolderContentsAtPath(path, contents))
            return false;
        for (const std::string& entry : contents)
            if (IsFileOrDirectoryInUse(entry))
                return true;
        return false;
    }
    if (!FileExists(path))
        return false;
    File file;
    if (!file.Open(path, kReadPermission, kNormalBehaviour))
        return true;
    bool locked = LockFile(file, kFileLockExclusive, false);
    if (locked)
        LockFile(file, kFileLockUnlock, false);
    file.Close();
    return !locked;
}

// Non-blocking calls add LOCK_NB, so flock fails at once instead of waiting when another
// descriptor holds a conflicting lock.
bool LockFile(File& file, int operation, bool blocking)
{
    if (file.GetHandle() == nullptr)
        return false;
    if (!blocking)
        operation |= LOCK_NB;
    return flock(fileno(file.GetHandle()), operation) == 0;
}

// A missing file, a failed size query and a length above the int range all give 0, the same result
// as an empty file.
int GetFileLength(const std::string& path)
{
    File file;
    if (!file.Open(path, kReadPermission, kSilentBehaviour))
        return 0;
    long length = StreamLength(file);
    file.Close();
    return (length < 0 || length > 0x7fffffff) ? 0 : int(length);
}

// contents is unchanged when the open or the size check fails. It is cleared when the read comes
// back short.
bool ReadFileIntoString(std::string& contents, const std::string& path)
{
    File file;
    if (!file.Open(path, kReadPermission, kSilentBehaviour))
        return false;
    long length = StreamLength(file);
    if (length < 0 || length > 0x7fffffff)
        return false;
    contents.resize(size_t(length));
    // An empty file returns early: there is nothing to read.
    if (length == 0)
        return true;
    if (file.Read(0, contents.data(), int(length)) != int(length))
    {
        contents.clear();
        return false;
    }
    return true;
}

// The bounds sum is computed in long so that it cannot overflow an int. With a 12-byte file,
// position 10 and length 3 give 13 > 12, so the call fails without reading.
bool ReadFromFile(const std::string& path, void* buffer, int position, int length)
{
    if (position < 0 || length < 0)
        return false;
    File file;
    if (!file.Open(path, kReadPermission, kSilentBehaviour))
        return false;
    long size = StreamLength(file);
    if (size < long(position) + long(length))
        return false;
    return file.Read(position, buffer, length) == length;
}

bool WriteBytesToFile(const void* data, int length, const std::string& path)
{
    std::string absolute = PathToAbsolutePath(path);
    GUID guid;
    guid.Generate();
    // The target's absolute path plus a dot, 32 hex digits and ".tmp". Keeping it in the target's
    // folder lets rename replace the file, and the ".tmp" suffix keeps a leftover out of
    // GetFolderContentsAtPath.
    std::string temporary = absolute + "." + GUIDToText(guid) + ".tmp";
    File file;
    if (!file.Open(temporary, kWritePermission, kNormalBehaviour))
        return false;
    bool written =
        file.Write(data, length) && std::fflush(file.GetHandle()) == 0 && fsync(fileno(file.GetHandle())) == 0;
    // Close comes first in the expression so it runs even after a failed write; a failed close
    // also fails the whole call.
    written = file.Close() && written;
    if (!written || std::rename(temporary.c_str(), absolute.c_str()) != 0)
    {
        // The temporary file is removed on any failure after it was opened, including a failed
        // rename.
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Leaves exactly one slash at the join when a ends in or b starts with one: "a/" + "/b" gives
// "a/b". Only one of a doubled pair is dropped, so "a/" + "//b" gives "a//b".
std::string JoinPath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (aSlash || bSlash)
        return a + b;
    return a + "/" + b;
}

std::string AppendExtension(const std::string& name, const std::string& extension)
{
    if (extension.empty())
        return name;
    return name + "." + extension;
}

// A dot counts only after the last slash, so "dir.2/file" is returned whole. Only the last
// extension goes: "b.tar.gz" becomes "b.tar".
std::string DeletePathNameExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && dot < slash)
        return path;
    return path.substr(0, dot);
}

// A trailing slash gives the empty component: "a/" yields "".
std::string GetLastPathNameComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string DeleteLastPathNameComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

void ConvertBackslashesToSlashes(std::string& path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
}

void ConvertSeparatorsToPlatform(std::string&)
{
    // Paths already use '/' here.
}

// The loop runs to i == length so the last piece is flushed. Empty pieces are skipped, so
// "//x/yy///z/" gives x, yy, z.
std::vector<std::string> SplitString(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

// Setting the path to "" makes the next call derive it again from the executable's folder.
std::string GetApplicationBundlePath()
{
    std::lock_guard<std::mutex> lock(BundlePathMutex());
    std::string& path = BundlePathString();
    if (path.empty())
        path = ExecutableFolder();
    return path;
}

void SetApplicationBundlePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(BundlePathMutex());
    BundlePathString() = path;
}

std::string GetDataPath()
{
    return JoinPath(GetApplicationBundlePath(), "Data");
}

std::string GetStreamingAssetsPath()
{
    return JoinPath(GetDataPath(), "Raw");
}

// Creates the folder with its parents when it is missing, and gives "" when that fails.
std::string GetTemporaryCachePath()
{
    return CreatedFolder(GetCachesDirectoryPath());
}

std::string GetPersistentDataPath()
{
    return CreatedFolder(GetDocumentsDirectoryPath());
}
