/*
 * Keeps the process-wide tag and layer tables in one static instance made on first use. Tags have
 * a map each way, while layers have a name map and a fixed array of 32 names. The register
 * functions add entries and log duplicates. RegisterDefaultTagsAndLayerMasks clears everything and
 * adds the built-ins again, so it has to run before project names are registered.
 */
#include "Runtime/BaseClasses/Tags.h"

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef std::map<std::string, UInt32, std::less<std::string>,
                 STLAllocator<std::pair<const std::string, UInt32>, kMemSTL>>
    NameToNumber;
typedef std::map<UInt32, std::string, std::less<UInt32>, STLAllocator<std::pair<const UInt32, std::string>, kMemSTL>>
    NumberToName;

struct TagTables
{
    NameToNumber tagNames;
    NumberToName tagNumbers;
    NameToNumber layerNames;
    std::string layers[kNumLayers];
};

TagTables& Tables()
{
    // A function-local static is built on first call, so lookups from other static initializers
    // still find the tables.
    static TagTables tables;
    return tables;
}

// Plain log messages carry the tag manager's instance ID.
void LogWithTagManager(const std::string& message)
{
    GameManager* manager = ManagerAtIndex(ManagerContext::kTagManager);
    // Without a registered tag manager the message carries instance ID 0.
    VEZUD_LOG_AT(message, LogMode::kLog, manager != nullptr ? manager->GetInstanceID() : 0);
}
} // namespace

UInt32 StringToTag(const std::string& name)
{
    const NameToNumber& names = Tables().tagNames;
    NameToNumber::const_iterator found = names.find(name);
    // An unknown name answers UInt32(-1), the largest value, so it can never clash with a
    // registered number.
    return found != names.end() ? found->second : UInt32(-1);
}

std::string TagToString(UInt32 tag)
{
    const NumberToName& numbers = Tables().tagNumbers;
    NumberToName::const_iterator found = numbers.find(tag);
    return found != numbers.end() ? found->second : std::string();
}

int NameToLayer(const std::string& name)
{
    const NameToNumber& names = Tables().layerNames;
    NameToNumber::const_iterator found = names.find(name);
    return found != names.end() ? static_cast<int>(found->second) : -1;
}

std::string LayerToString(UInt32 layer)
{
    // The index is unsigned, so a negative int passed in arrives here as a large value.
    if (layer >= kNumLayers)
    {
        ErrorString("Layer index out of bounds");
        return std::string();
    }
    return Tables().layers[layer];
}

void GetTagNamesInRange(UInt32 first, UInt32 last, std::vector<std::string>& out)
{
    const NumberToName& numbers = Tables().tagNumbers;
    // The map is ordered by number, so lower_bound starts at the first tag at or above first. For
    // example, 20000 to 30000 skips the built-ins 0 to 7.
    for (NumberToName::const_iterator i = numbers.lower_bound(first); i != numbers.end() && i->first <= last; ++i)
        out.push_back(i->second);
}

void RegisterTag(UInt32 tag, const std::string& name)
{
    TagTables& tables = Tables();
    // Each map keeps its first entry for a key. A duplicate name keeps its old number while the
    // new number still maps to the name; duplicate empty names are not logged.
    if (!tables.tagNames.insert(std::make_pair(name, tag)).second && !name.empty())
        LogWithTagManager("Default GameObject Tag: " + name + " already registered");
    if (!tables.tagNumbers.insert(std::make_pair(tag, name)).second)
        LogWithTagManager("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(UInt32 layer, const std::string& name)
{
    TagTables& tables = Tables();
    // Indices of 32 and above are dropped without a log.
    if (layer >= kNumLayers)
        return;
    // The name is inserted before the slot is checked, so the name map may point at a layer whose
    // slot holds another name.
    if (!tables.layerNames.insert(std::make_pair(name, layer)).second && !name.empty())
        LogWithTagManager("Default GameObject BitMask: " + name + " already registered");
    // A slot that already has a name keeps it. An empty slot takes the name, even an empty one.
    if (!tables.layers[layer].empty())
        LogWithTagManager("Default GameObject BitMask for name: " + name + " already registered");
    else
        tables.layers[layer] = name;
}

void RegisterDefaultTagsAndLayerMasks()
{
    TagTables& tables = Tables();
    // Clearing first makes this a full reset, which TagManager's read relies on before registering
    // the project's names.
    tables.tagNames.clear();
    tables.tagNumbers.clear();
    tables.layerNames.clear();
    for (std::string& layer : tables.layers)
        layer.clear();
    RegisterTag(kUntagged, "Untagged");
    RegisterTag(kRespawnTag, "Respawn");
    RegisterTag(kFinishTag, "Finish");
    RegisterTag(kEditorOnlyTag, "EditorOnly");
    RegisterTag(kMainCameraTag, "MainCamera");
    RegisterTag(kGameControllerTag, "GameController");
    RegisterTag(kPlayerTag, "Player");
    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    // Layer 3 and layers 5 to 7 stay unnamed.
    RegisterLayer(4, "Water");
}
