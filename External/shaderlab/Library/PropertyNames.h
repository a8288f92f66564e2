#pragma once

// Shader property IDs. A name gets its ID once; the top two bits of an ID tag the device's built-in tables:
// 01 vectors, 10 matrices, 11 textures (the low bits the index), 00 every other name (0, 1, 2 ... in the order
// first asked for, for the process's life). -1 is no property.
namespace ShaderLab
{
enum : unsigned
{
    kPropertyTagMask = 0xC0000000u,
    kPropertyTagVector = 0x40000000u,
    kPropertyTagMatrix = 0x80000000u,
    kPropertyTagTexture = 0xC0000000u
};

int PropertyNameToID(const char* name);
// The primary name ("<noninit>" for -1 and for an ID never handed out); valid until CleanupPropertyNames.
const char* PropertyIDToName(int id);
// Frees the name map and the built-in tables; IDs already handed out keep their meaning.
void CleanupPropertyNames();

inline unsigned PropertyTag(int id)
{
    return static_cast<unsigned>(id) & kPropertyTagMask;
}
inline bool IsBuiltinVectorID(int id)
{
    return id != -1 && PropertyTag(id) == kPropertyTagVector;
}
inline bool IsBuiltinMatrixID(int id)
{
    return id != -1 && PropertyTag(id) == kPropertyTagMatrix;
}
inline bool IsBuiltinTextureID(int id)
{
    return id != -1 && PropertyTag(id) == kPropertyTagTexture;
}
// The index into the built-in table of a tagged ID.
inline int BuiltinPropertyIndex(int id)
{
    return static_cast<int>(static_cast<unsigned>(id) & ~kPropertyTagMask);
}
} // namespace ShaderLab
