// Writes seed files for the serialized-file fuzzer into the folder given as the argument.

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
void Save(const std::string& folder, const char* name, const std::vector<UInt8>& bytes)
{
    std::string path = folder + "/" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::vector<UInt8> Mixed(int count, const std::string& name)
{
    ByteBuilder bytes;
    bytes.S32(count).F32(1.5f).U32(7).F32(2).S16(-2).U8(7).U8(1).S32(3).U64(0);
    bytes.String(name).S32(2).F32(10).F32(20).S32(0).S32(3);
    return bytes.Get();
}

std::vector<UInt8> Nested()
{
    ByteBuilder bytes;
    bytes.S32(2).String("a").S32(1).S32(0).S32(2).String("bc").S32(2).S32(1).S32(5);
    bytes.S32(1).S32(3).S32(1).S32(2).S32(3).S32(0).S32(1);
    return bytes.Get();
}

std::vector<UInt8> Blob()
{
    ByteBuilder bytes;
    bytes.String("blob").S32(3).U8(1).U8(2).U8(3).Align4().S32(5).U8(1).U8(2).U8(3).U8(4).U8(5).Align4();
    return bytes.Get();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::string folder = argv[1];
    for (UInt32 version : {5u, 8u, 9u})
    {
        SerializedFileWriter builder;
        builder.version = version;
        builder.typeTreeCount = version < 7 ? 1 : 0;
        builder.AddObject(1, 216, Mixed(1, "first"));
        builder.AddObject(2, 217, Nested());
        builder.AddObject(3, 218, Blob());
        builder.externals.push_back({"extra", {1, 2, 3, 4}, 0, "library/other.assets"});
        Save(folder, ("v" + std::to_string(version)).c_str(), builder.Build());
        builder.longPathIDs = true;
        Save(folder, ("v" + std::to_string(version) + "long").c_str(), builder.Build());
    }
    return 0;
}
