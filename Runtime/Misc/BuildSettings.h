#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// The build the player runs: its levels and their data files, the build's switches, the engine version the
// data was built with and the run-time class hashes asset bundles are checked against. Read from the main
// data; never written by the player.
class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager, 141, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    BuildSettings(MemoryLabel label, ObjectCreationMode mode);

    void OnAfterLoad(int mode) override;

    int GetLevelCount() const { return int(levels.size()); }
    // The level's path without folders and extension; "" outside the list.
    std::string GetLevelName(int index) const;
    // The first level whose name matches, ignoring case; -1 when none does.
    int GetLevelIndexByName(const std::string& name) const;
    std::string GetLevelDataFile(int index) const;
    UInt32 GetRuntimeClassHash(int classID) const;
    SInt32 GetNumericVersion() const { return m_NumericVersion; }
    const std::string& GetVersion() const { return m_Version; }

    std::vector<std::string> levels;
    std::vector<std::string> levelDataFiles;
    std::vector<std::pair<SInt32, UInt32>> runtimeClassHashes; // sorted by class ID
    bool hasRenderTexture = true;
    bool enableDynamicBatching = true;
    bool hasShadows = true;
    bool isDebugBuild = true;

private:
    SInt32 m_NumericVersion;
    std::string m_Version;
};

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
