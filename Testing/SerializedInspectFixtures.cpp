// Writes serialized-inspect's test files into the folder given: "good" (two objects, one external) and
// "corrupt" (metadata that runs past the data start).

#include <cstdio>
#include <filesystem>
#include <string>

#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
void Save(const std::string& path, const std::vector<UInt8>& bytes)
{
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::string folder = argv[1];
    std::filesystem::create_directories(folder);
    SerializedFileWriter good;
    ByteBuilder awake;
    awake.S32(42).S32(1).S32(7).S32(0).S32(2);
    good.AddObject(1, 219, awake.Get());
    ByteBuilder blob;
    blob.String("blob").S32(3).U8(1).U8(2).U8(3).Align4().S32(0);
    good.AddObject(2, 218, blob.Get());
    good.externals.push_back({"", {0, 0, 0, 0}, 0, "sharedassets0.assets"});
    Save(folder + "/good", good.Build());

    SerializedFileWriter corrupt = good;
    corrupt.dataOffset = 24;
    Save(folder + "/corrupt", corrupt.Build());
    return 0;
}
