// Writes web streams holding one asset bundle file into the folder given: a bundle with its text asset as main
// asset, with class and script hashes, under each accepted file-name prefix, compressed and stored.

#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tools/DataBuilder/WebStreamWriter.h"

namespace
{
std::vector<UInt8> BundleFile()
{
    ByteBuilder bundle;
    bundle.String("Bundle");
    bundle.S32(1).S32(0).S32(2);                                             // preload table: the text
    bundle.S32(1).String("text").S32(0).S32(1).S32(0).S32(2);                // container
    bundle.S32(0).S32(1).S32(0).S32(2);                                      // main asset
    bundle.S32(1).String("Script").String("Game").String("Game.dll").U32(7); // scripts
    bundle.S32(2).S32(49).U32(0x1234).S32(142).U32(0x5678);                  // classes
    ByteBuilder text;
    text.String("Text").String("bundled text").String("");
    SerializedFileWriter writer;
    writer.AddObject(1, 142, bundle.Get());
    writer.AddObject(2, 49, text.Get());
    return writer.Build();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    int index = 0;
    for (const char* name : {"CustomAssetBundle-Seed", "BuildPlayer-Seed"})
        for (bool compressed : {true, false})
        {
            WebStreamLayout layout;
            layout.compressed = compressed;
            layout.streamVersion = 3;
            layout.levelMemberCounts = {1};
            std::vector<UInt8> bytes;
            std::string error;
            if (!WriteWebStream(layout, {{name, BundleFile()}}, bytes, error))
                return 1;
            std::ofstream file(std::string(argv[1]) + "/bundle" + std::to_string(index++), std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    return 0;
}
