/*
 * Hands out property IDs by name: the first call creates the built-in name tables and the name
 * map, built-in names get tagged IDs from those tables, and every other name takes the next
 * counter value. Each ID is cached under its name. The reverse lookup decodes tagged IDs through
 * the tables and scans the map for the rest. Cleanup frees the map and tables, and the next call
 * recreates them.
 */
#include "External/shaderlab/Library/PropertyNames.h"

#include <map>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace ShaderLab
{
namespace
{
typedef std::map<std::string, int> NameMap; // byte-wise name order

NameMap* g_Names = nullptr;
int g_NextID = 0; // never reset: IDs stay unique for the process

const char kNoName[] = "<noninit>";

// The index is ORed into the tag bits: vector index 3 gives 0x40000003.
int TaggedID(unsigned tag, int index)
{
    return static_cast<int>(tag | static_cast<unsigned>(index));
}
} // namespace

int PropertyNameToID(const char* name)
{
    if (name == nullptr)
        return -1;
    if (g_Names == nullptr)
    {
        // The searches below need the built-in tables; after CleanupPropertyNames the next call
        // rebuilds both.
        CreateBuiltinParamNameTables();
        g_Names = new NameMap;
    }
    auto it = g_Names->find(name);
    if (it != g_Names->end())
        return it->second;
    int index = 0, id;
    // Vectors are searched first, then matrices, then textures; the first table holding the name
    // decides.
    if (FindBuiltinVectorParam(name, index))
        id = TaggedID(kPropertyTagVector, index);
    else if (FindBuiltinMatrixValueParam(name, index))
        id = TaggedID(kPropertyTagMatrix, index);
    else if (FindBuiltinTextureParam(name, index))
        id = TaggedID(kPropertyTagTexture, index);
    else
        id = g_NextID++;
    // Cached whatever its kind. The counter survives cleanup, so a name asked for again after it
    // gets a new, higher ID.
    g_Names->emplace(name, id);
    return id;
}

const char* PropertyIDToName(int id)
{
    if (id == -1)
        return kNoName;
    const char* name = nullptr;
    switch (PropertyTag(id))
    {
    case kPropertyTagTexture:
        name = BuiltinTextureParamName(BuiltinPropertyIndex(id));
        break;
    case kPropertyTagVector:
        name = BuiltinVectorParamName(BuiltinPropertyIndex(id));
        break;
    case kPropertyTagMatrix:
        name = BuiltinMatrixParamName(BuiltinPropertyIndex(id));
        break;
    default:
        // IDs from the counter are found by a linear scan over the map.
        if (g_Names != nullptr)
            for (const auto& entry : *g_Names)
                if (entry.second == id)
                    return entry.first.c_str();
        break;
    }
    // A built-in table without that index gives null, which is answered with the placeholder.
    return name != nullptr ? name : kNoName;
}

void CleanupPropertyNames()
{
    delete g_Names;
    g_Names = nullptr;
    DestroyBuiltinParamNameTables();
}
} // namespace ShaderLab
