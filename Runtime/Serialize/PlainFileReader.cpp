/*
 * Reads files through POSIX descriptors. Open replaces any earlier descriptor, and ReadAt keeps
 * calling pread until it has the requested size, reaches the end of the file, or hits an error.
 * Two helpers give a path's absolute form and a regular file's length.
 */
#include "Runtime/Serialize/PlainFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool PlainFileReader::Open(const std::string& path)
{
    // Closing first means reopening never leaves the old descriptor open.
    Close();
    m_Path = path;
    m_Descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return m_Descriptor >= 0;
}

void PlainFileReader::Close()
{
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
    m_Descriptor = -1;
}

size_t PlainFileReader::ReadAt(UInt64 position, void* destination, size_t size)
{
    size_t done = 0;
    while (m_Descriptor >= 0 && done < size)
    {
        // pread leaves the descriptor's offset unchanged, so reads at any position need no seek.
        ssize_t count =
            ::pread(m_Descriptor, static_cast<char*>(destination) + done, size - done, off_t(position + done));
        // An interrupted call is retried from the same position.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            ErrorString(Format("Reading file %s failed: %s", m_Path.c_str(), std::strerror(errno)));
            break;
        }
        // Zero bytes means the end of the file, so a short count is returned.
        if (count == 0)
            break;
        done += size_t(count);
    }
    return done;
}

std::string PlainAbsolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char buffer[4096];
    // If the working folder cannot be read, the path comes back unchanged.
    if (::getcwd(buffer, sizeof(buffer)) == nullptr)
        return path;
    return std::string(buffer) + "/" + path;
}

SInt64 PlainFileLength(const std::string& path)
{
    struct stat info;
    // Directories and other files that are not regular files count as unreadable.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return SInt64(info.st_size);
}
