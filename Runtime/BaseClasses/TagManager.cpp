/*
 * Serializes the project's tags and layer names straight to and from the process-wide tables of
 * Tags.cpp. Writing collects the user tags and all 32 layer names. Reading resets the tables to
 * the built-ins, then registers what was read.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Utilities/Word.h"

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A reference remap stops here: the tag and layer strings hold no object references.
    if (transfer.IsRemapPPtrTransfer())
        return;

    std::vector<std::string> tags;
    if (!transfer.IsReading())
    {
        GetTagNamesInRange(kFirstUserTag, kLastUserTag, tags);
        // The written list always ends with exactly one trailing empty name when the last name is
        // not already empty, e.g. {"A","B"} becomes {"A","B",""}.
        if (tags.empty() || !tags.back().empty())
            tags.push_back(std::string());
    }
    transfer.Transfer(tags, "tags", kScriptField);

    std::string layers[kNumLayers];
    for (int i = 0; i < kNumLayers; ++i)
    {
        layers[i] = LayerToString(i);
        const std::string field = Format(i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
        transfer.Transfer(layers[i], field.c_str(), i < kFirstUserLayer ? 0x10 : 0);
        transfer.Align();
    }

    if (transfer.IsReading())
    {
        RegisterDefaultTagsAndLayerMasks();
        // Tags take numbers from kFirstUserTag in list order, e.g. the third name gets 20002.
        for (size_t j = 0; j < tags.size(); ++j)
            RegisterTag(kFirstUserTag + static_cast<UInt32>(j), tags[j]);
        // Built-in layer names always come from the defaults.
        for (int i = kFirstUserLayer; i < kNumLayers; ++i)
            RegisterLayer(i, layers[i]);
    }
}
IMPLEMENT_OBJECT_SERIALIZE(TagManager)
IMPLEMENT_OBJECT_CLASS(TagManager)
