#pragma once

#include <string>

// The shader keywords: each name's bit in a 64-bit keyword mask. The table starts with the built-in names (light
// types, shadows, lightmaps ...) at 0 to 18; later names take the next index. Main thread.
namespace ShaderKeywords
{
enum
{
    kMaxKeywords = 64 // an index that stands for no bit
};
// The name's index, adding it when new; kMaxKeywords once the table holds 64 names.
int GetIndex(const std::string& name);
// For the programs' lookup.
int GetIndexOfName(const char* name);
// The enabled-keyword set: one bit per index; kMaxKeywords stands for no bit and changes nothing.
void Enable(int index);
void Disable(int index);
bool IsEnabled(int index);
unsigned long long GetEnabledMask();
// Forgets every name and enabled bit (shader library shutdown); the next use starts again from the built-in
// names.
void Cleanup();
} // namespace ShaderKeywords
