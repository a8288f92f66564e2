/*
 * Gives each keyword name a bit index and keeps one mask of the enabled indices. The table is
 * built on first use with the 19 built-in keywords at 0 to 18, and later names take the next free
 * index. Cleanup drops the table and clears the mask, so the next lookup rebuilds the built-ins.
 */
#include "External/shaderlab/Library/ShaderKeywords.h"

#include <map>
#include <memory>

namespace ShaderKeywords
{
namespace
{
std::unique_ptr<std::map<std::string, int>> g_Keywords;
unsigned long long g_Enabled = 0;

std::map<std::string, int>& Table()
{
    if (g_Keywords == nullptr)
    {
        static const char* const kBuiltin[] = {
            "SPOT",           "DIRECTIONAL",      "DIRECTIONAL_COOKIE",    "POINT",
            "POINT_COOKIE",   "SHADOWS_OFF",      "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
            "SHADOWS_CUBE",   "SHADOWS_SOFT",     "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
            "LIGHTMAP_OFF",   "LIGHTMAP_ON",      "DIRLIGHTMAP_OFF",       "DIRLIGHTMAP_ON",
            "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON"};
        g_Keywords.reset(new std::map<std::string, int>());
        int index = 0;
        for (const char* name : kBuiltin)
            (*g_Keywords)[name] = index++;
    }
    return *g_Keywords;
}
} // namespace

int GetIndex(const std::string& name)
{
    std::map<std::string, int>& table = Table();
    const auto found = table.find(name);
    if (found != table.end())
        return found->second;
    // Indices follow the table size, so the first name after the built-ins gets 19. Once
    // kMaxKeywords is reached the name is not stored and kMaxKeywords is returned, an index that
    // Enable and Disable ignore and IsEnabled reports as off.
    const int index = static_cast<int>(table.size());
    if (index >= kMaxKeywords)
        return kMaxKeywords;
    table[name] = index;
    return index;
}

int GetIndexOfName(const char* name)
{
    return name != nullptr ? GetIndex(name) : kMaxKeywords;
}

void Enable(int index)
{
    if (index >= 0 && index < kMaxKeywords)
        g_Enabled |= 1ull << index;
}

void Disable(int index)
{
    if (index >= 0 && index < kMaxKeywords)
        g_Enabled &= ~(1ull << index);
}

bool IsEnabled(int index)
{
    return index >= 0 && index < kMaxKeywords && (g_Enabled & (1ull << index)) != 0;
}

unsigned long long GetEnabledMask()
{
    return g_Enabled;
}

void Cleanup()
{
    g_Keywords.reset();
    g_Enabled = 0;
}
} // namespace ShaderKeywords
