// Writes seed files for the serialized-file fuzzer into the folder given as the argument.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/ByteBuilder.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "fuzz/FuzzedClasses.h"

namespace
{
// A path that cannot be opened is skipped silently, with no error returned.
void Save(const std::string& folder, const char* name, const std::vector<UInt8>& bytes)
{
    std::string path = folder + "/" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// Field sequence for object type 216; only the leading count and the name change between calls.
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

// Two length-prefixed byte runs, each padded to 4 bytes: 3 bytes get 1 pad byte and 5 bytes get 3.
std::vector<UInt8> Blob()
{
    ByteBuilder bytes;
    bytes.String("blob").S32(3).U8(1).U8(2).U8(3).Align4().S32(5).U8(1).U8(2).U8(3).U8(4).U8(5).Align4();
    return bytes.Get();
}
// A 4x2 RGB24 texture with its mip chain, and copies whose stored sizes lie about the bytes that follow.
void SaveTextures(const std::string& folder)
{
    // The classes are registered before the texture is produced.
    RegisterFuzzedClasses();
    Texture2D* texture = ProduceObject<Texture2D>();
    texture->ResetToDefaults();
    texture->SetName("seed");
    // If initialisation fails, no texture seed is written at all.
    if (!texture->InitTexture(4, 2, kTexFormatRGB24, Texture2D::kMipmapMask, 1))
        return;
    // Every byte of the image data is set to 7, so the stored bytes are predictable.
    std::memset(texture->GetRawImageData(), 7, texture->GetRawImageDataSize());
    SerializeBuffer sound;
    WriteObjectToBuffer(*texture, sound);
    // The size is read before the texture is destroyed; it is needed to find the header in the
    // stored bytes.
    const SInt32 size = texture->GetCompleteImageSize();
    Object::DestroyLocked(texture);

    // Width, height and image size come first; format, three flags and the image count follow.
    const SInt32 sizes[3] = {4, 2, size};
    size_t at = 0;
    // Scans byte by byte for the first 12 bytes equal to width, height and size as they were
    // stored.
    while (at + 12 <= sound.size() && std::memcmp(sound.data() + at, sizes, 12) != 0)
        ++at;
    // Needs 24 bytes from the match, up to the image count at offset 20; with fewer, no texture
    // seeds are written.
    if (at + 24 > sound.size())
        return;
    struct Lie
    {
        const char* name;
        size_t offset;
        SInt32 value;
    };
    // Each entry overwrites one 4-byte field at its offset from the match; for example, tex_count
    // writes 0x40000000 at at + 20.
    const Lie lies[] = {
        {"tex_width", 0, -4},    {"tex_height", 4, 0x7FFFFFFF}, {"tex_size", 8, 0x7FFFFFF0},
        {"tex_format", 12, 10},  {"tex_count", 20, 0x40000000}, {"tex_nocount", 20, 0},
        {"tex_large", 0, 10000},
    };
    std::vector<std::pair<std::string, std::vector<UInt8>>> seeds;
    // The unaltered bytes come first as the seed tex.
    seeds.emplace_back("tex", std::vector<UInt8>(sound.begin(), sound.end()));
    for (const Lie& lie : lies)
    {
        std::vector<UInt8> bytes(sound.begin(), sound.end());
        std::memcpy(bytes.data() + at + lie.offset, &lie.value, 4);
        seeds.emplace_back(lie.name, bytes);
    }
    // tex_short keeps every field but drops the last 8 bytes.
    seeds.emplace_back("tex_short", std::vector<UInt8>(sound.begin(), sound.end() - 8));
    for (const auto& seed : seeds)
    {
        // Each file holds the altered texture as path ID 1 and an intact copy as path ID 2, at
        // version 9 with no type trees.
        SerializedFileWriter builder;
        builder.version = 9;
        builder.typeTreeCount = 0;
        builder.AddObject(1, SInt16(Texture2D::GetClassIDStatic()), seed.second);
        builder.AddObject(2, SInt16(Texture2D::GetClassIDStatic()), std::vector<UInt8>(sound.begin(), sound.end()));
        Save(folder, seed.first.c_str(), builder.Build());
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::string folder = argv[1];
    // Each version is saved twice, as vN and vNlong. Only version 5 gets a type tree, since it is
    // below 7.
    for (UInt32 version : {5u, 8u, 9u})
    {
        SerializedFileWriter builder;
        builder.version = version;
        builder.typeTreeCount = version < 7 ? 1 : 0;
        builder.AddObject(1, 216, Mixed(1, "first"));
        builder.AddObject(2, 217, Nested());
        builder.AddObject(3, 218, Blob());
        // A single external reference, walked by the reader after the objects.
        builder.externals.push_back({"extra", {1, 2, 3, 4}, 0, "library/other.assets"});
        Save(folder, ("v" + std::to_string(version)).c_str(), builder.Build());
        builder.longPathIDs = true;
        Save(folder, ("v" + std::to_string(version) + "long").c_str(), builder.Build());
    }
    SaveTextures(folder);
    return 0;
}
