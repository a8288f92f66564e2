#pragma once

#include <string>

#include "Runtime/Utilities/Types.h"

// A side file of large payloads next to a serialized file. A non-streamed image holds the whole
// file in memory; a streamed one only its path, for readers that stream the data themselves.
class ResourceImage
{
public:
    enum Kind
    {
        kResourceImageGPU = 0,      // ".resG"
        kResourceImage = 1,         // ".res"
        kStreamedResourceImage = 2, // ".resS"
        kResourceImageCount = 3,
    };

    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const UInt8* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    UInt8* m_Data = nullptr;
    size_t m_Size = 0;
    std::string m_Path;
};
