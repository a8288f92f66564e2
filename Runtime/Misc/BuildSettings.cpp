/*
 * BuildSettings is the manager for the player's build: the level list, build switches, data
 * version and run-time class hashes. Transfer reads and writes these fields, storing the hash list
 * as a map and sorting it after reading. OnAfterLoad must run after loading: it derives the data
 * file names and numeric version and applies the batching switch. The level queries and
 * GetRuntimeClassHash depend on that state.
 */
#include "Runtime/Misc/BuildSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// One (class ID, hash) entry as it is serialized.
struct ClassHashPair
{
    // One (class ID, hash) entry in serialized form.
    DECLARE_SERIALIZE_TYPE_NO_PPTR(pair)
    SInt32 first = 0;
    UInt32 second = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
} // namespace

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_NumericVersion(VersionStringToNumber("1.6.0"))
    , m_Version("1.6.0")
{
}

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A reference-remapping pass stops after the base class; the fields below hold no object
    // references.
    if (transfer.IsRemapPPtrTransfer())
        return;
    TRANSFER(levels);
    TRANSFER(hasRenderTexture);
    TRANSFER(hasShadows);
    TRANSFER(enableDynamicBatching);
    TRANSFER(isDebugBuild);
    // Aligns the stream after the four bools, before the version string.
    transfer.Align();
    TRANSFER(m_Version);
    transfer.Align();
    std::vector<ClassHashPair> hashes;
    if (!transfer.IsReading())
        for (const std::pair<SInt32, UInt32>& entry : runtimeClassHashes)
            hashes.push_back({entry.first, entry.second});
    // The hash vector is written with the type string "map".
    transfer.TransferWithTypeString(hashes, "runtimeClassHashes", "map");
    if (transfer.IsReading())
    {
        runtimeClassHashes.clear();
        for (const ClassHashPair& entry : hashes)
            runtimeClassHashes.emplace_back(entry.first, entry.second);
        // Sorted by class ID, which the binary search in GetRuntimeClassHash requires.
        std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end());
    }
}
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

void BuildSettings::OnAfterLoad(int)
{
    // Level 0 reads "mainData" and level i reads "level(i-1)": three levels give mainData, level0
    // and level1.
    levelDataFiles.resize(levels.size());
    // An empty list still gets one unnamed level backed by the main data.
    if (levels.empty())
    {
        levelDataFiles.push_back("mainData");
        levels.push_back(std::string());
    }
    else
    {
        levelDataFiles[0] = "mainData";
        for (size_t i = 1; i < levels.size(); ++i)
            levelDataFiles[i] = Format("level%d", int(i - 1));
    }
    m_NumericVersion = VersionStringToNumber(m_Version.c_str());
    // Passes the loaded switch on to MeshRenderer.
    MeshRenderer::SetDynamicBatchingEnabled(enableDynamicBatching);
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return std::string();
    std::string name = levels[size_t(index)];
    // Strips folders before the extension, so "Assets/v1.2/Intro" keeps "Intro" whole instead of
    // cutting at the folder's dot.
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    return name;
}

int BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    // A linear, case-insensitive scan that returns the first match.
    for (int i = 0; i < GetLevelCount(); ++i)
        if (StrICmp(GetLevelName(i).c_str(), name.c_str()) == 0)
            return i;
    return -1;
}

std::string BuildSettings::GetLevelDataFile(int index) const
{
    if (index < 0 || size_t(index) >= levelDataFiles.size())
        return std::string();
    return levelDataFiles[size_t(index)];
}

UInt32 BuildSettings::GetRuntimeClassHash(int classID) const
{
    // Searching for (classID, 0) finds the first entry with that ID, since every hash is at least
    // 0.
    std::vector<std::pair<SInt32, UInt32>>::const_iterator found =
        std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), std::make_pair(SInt32(classID), 0u));
    // 0 when the ID is absent.
    return found != runtimeClassHashes.end() && found->first == classID ? found->second : 0;
}

IMPLEMENT_OBJECT_CLASS(BuildSettings)

BuildSettings* GetBuildSettingsPtr()
{
    // Looks up the build settings in the manager table by its fixed slot.
    return static_cast<BuildSettings*>(ManagerAtIndex(ManagerContext::kBuildSettings));
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}
