// Writes web stream files into the folder given, each after two chunk-size bytes: compressed and stored, stream
// versions 1 to 3, one and several levels; and cache info files for the info-file fuzzer (with "info" in the
// folder's name).

#include <fstream>
#include <string>
#include <vector>

#include "Tools/DataBuilder/WebStreamWriter.h"

namespace
{
std::vector<UInt8> Blob(size_t size, UInt32 seed)
{
    std::vector<UInt8> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = (i % 16 < 8) ? UInt8(i / 16) : UInt8(seed >> 24);
    }
    return bytes;
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), std::streamsize(text.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    if (folder.find("info") != std::string::npos)
    {
        Write(folder + "/download", "-1\n1700000000\n2\na.assets\nb\n");
        Write(folder + "/cache", "1712960000\n1\n1700000000\n");
        return 0;
    }
    int index = 0;
    for (bool compressed : {true, false})
        for (UInt32 version : {1u, 2u, 3u})
            for (const std::vector<UInt32>& levels : {std::vector<UInt32>{4}, std::vector<UInt32>{1, 3}})
            {
                // The streams of several levels span more than one 128 KiB buffer.
                const std::vector<WebStreamMember> members = {{"first.assets", Blob(3000, 1)},
                                                              {"second", Blob(700, 2)},
                                                              {"empty", {}},
                                                              {"third", Blob(levels.size() > 1 ? 140000 : 2000, 3)}};
                WebStreamLayout layout;
                layout.compressed = compressed;
                layout.streamVersion = version;
                layout.levelMemberCounts = levels;
                std::vector<UInt8> bytes;
                std::string error;
                if (!WriteWebStream(layout, members, bytes, error))
                    continue;
                std::string text = std::string(1, char(index)) + char(0x40);
                text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                Write(folder + "/stream" + std::to_string(index++), text);
            }
    return 0;
}
