#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/Types.h"

// Process-wide tables between tag and layer names and their numbers: the built-in ones, then the project's.
enum BuiltinTag
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
};

enum
{
    kDefaultLayer = 0,
    kNumLayers = 32,
    kFirstUserLayer = 8,
};

// -1 when the name is not registered.
UInt32 StringToTag(const std::string& name);
// Empty when the number is not registered.
std::string TagToString(UInt32 tag);
// -1 when the name is not registered.
int NameToLayer(const std::string& name);
// Empty for an unnamed layer; a layer above 31 logs an error and answers empty.
std::string LayerToString(UInt32 layer);

// The names of the tags numbered first to last inclusive, in number order.
void GetTagNamesInRange(UInt32 first, UInt32 last, std::vector<std::string>& out);

void RegisterTag(UInt32 tag, const std::string& name);
void RegisterLayer(UInt32 layer, const std::string& name);
void RegisterDefaultTagsAndLayerMasks();
