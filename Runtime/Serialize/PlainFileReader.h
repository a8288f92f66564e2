#pragma once

#include <string>

#include "Runtime/Utilities/Types.h"

// Read-only file access for the serialized-file caches: open, length, read at a position.
// Kept private to this folder until the engine's own file layer takes its place.
class PlainFileReader
{
public:
    PlainFileReader() = default;
    ~PlainFileReader() { Close(); }
    PlainFileReader(const PlainFileReader&) = delete;
    PlainFileReader& operator=(const PlainFileReader&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_Descriptor >= 0; }
    // Bytes read; short at the end of the file or on an error (logged).
    size_t ReadAt(UInt64 position, void* destination, size_t size);

private:
    int m_Descriptor = -1;
    std::string m_Path;
};

// The absolute form of a path (relative ones against the working folder); empty stays empty.
std::string PlainAbsolutePath(const std::string& path);
// The length of the file at the path, or -1 when it cannot be read.
SInt64 PlainFileLength(const std::string& path);
