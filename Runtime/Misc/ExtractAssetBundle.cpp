/*
 * Turns a downloaded web stream into a loaded asset bundle. ExtractAssetBundle first answers with
 * any bundle the stream already recorded. Otherwise it requires the first file's name to carry a
 * bundle prefix, opens every file as a memory stream under the persistent manager's lock, and
 * looks for the bundle object at local ID 1 or 2. A file without one gets an empty bundle.
 * Otherwise the bundle's recorded class and script hashes are checked against the build settings
 * and scripting manager, and a failing bundle is unloaded. AdoptStream ties stream and bundle
 * together, which lets later calls return the same bundle.
 */
#include "Runtime/Misc/ExtractAssetBundle.h"

#include <cstring>

#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
bool StartsWith(const std::string& text, const char* prefix)
{
    // compare clips to the text's length, so a text shorter than the prefix never matches.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

AssetBundle* ResolveBundle(SInt32 instanceID)
{
    // Instance ID 0 stands for no bundle and is not resolved.
    Object* object = instanceID != 0 ? PPtr<Object>(instanceID).Get() : nullptr;
    // Only an exact AssetBundle class ID counts; any other object under the ID gives null.
    return object != nullptr && object->GetClassID() == AssetBundle::GetClassIDStatic()
               ? static_cast<AssetBundle*>(object)
               : nullptr;
}

// The bundle object of a file: under local ID 1, else 2.
AssetBundle* FindAssetBundleInFile(PersistentManager& manager, const std::string& path)
{
    // The class ID is read from the file before the object is resolved, so a different class at ID
    // 1 falls through to ID 2.
    for (SInt32 localID = 1; localID <= 2; ++localID)
        if (manager.ClassIDInFile(path, localID) == AssetBundle::GetClassIDStatic())
            return ResolveBundle(manager.InstanceIDForPathAndPathID(path, localID));
    return nullptr;
}

// The stream's files as memory streams; false with the reason logged, none left open.
bool OpenBundleFiles(PersistentManager& manager, const std::vector<FileStream::Entry>& files, const std::string& name)
{
    // The lock spans both passes, so no other caller can load the same names between the duplicate
    // check and the opening.
    manager.Lock();
    // Every name is checked before any is opened, so a duplicate leaves nothing to undo.
    for (const FileStream::Entry& entry : files)
        if (manager.IsStreamLoaded(entry.name))
        {
            manager.Unlock();
            ErrorString(Format("The asset bundle '%s' can't be loaded because another asset bundle with the same "
                               "files are already loaded",
                               name.c_str()));
            return false;
        }
    std::vector<std::string> opened;
    for (const FileStream::Entry& entry : files)
    {
        // A file of the player's own data is never replaced by a download's.
        const bool accepted =
            entry.data != nullptr && !IsBuildOwnedFileName(entry.name) && IsAcceptedExternalFileName(entry.name) &&
            manager.OpenStreamFromMemory(entry.name, entry.data, size_t(entry.start), size_t(entry.end));
        // Closes only the streams this call opened, so a rejected set leaves the manager as it
        // found it.
        if (!accepted)
        {
            for (const std::string& path : opened)
                manager.CloseStream(path);
            manager.Unlock();
            ErrorString(Format("The asset bundle '%s' can't be loaded because it was not built with the right version "
                               "or build target.",
                               name.c_str()));
            return false;
        }
        opened.push_back(entry.name);
    }
    manager.Unlock();
    return true;
}

void AdoptStream(AssetBundle& bundle, VezudWebStream* stream)
{
    // Links both ways: the bundle holds the stream, and the stream's bundle ID lets
    // ExtractAssetBundle answer again with this bundle.
    bundle.SetSourceStream(stream);
    stream->SetAssetBundleID(bundle.GetInstanceID());
}
} // namespace

bool CheckAssetBundleClassCompatibility(const std::vector<std::pair<SInt32, UInt32>>& classes)
{
    BuildSettings* build = GetBuildSettingsPtr();
    bool compatible = true;
    for (const std::pair<SInt32, UInt32>& entry : classes)
    {
        // A zero hash, from missing build settings or an unlisted class, lets the class pass. With
        // class 49 listed as 0x1111, a bundle entry of 0x9999 fails and one of 0x1111 passes.
        const UInt32 supported = build != nullptr ? build->GetRuntimeClassHash(entry.first) : 0;
        if (supported == 0 || supported == entry.second)
            continue;
        VEZUD_LOG_AT(Format("AssetBundle loading failed because the %s class serialization hash does not match. "
                            "Supported: %08x, loading: %08x\n",
                            ClassIDToName(entry.first).c_str(), supported, entry.second),
                     LogMode::kWarning, 0);
        compatible = false;
    }
    return compatible;
}

bool CheckAssetBundleScriptCompatibility(const std::vector<AssetBundleScriptInfo>& scripts)
{
    ScriptingManager* manager = GetScriptingManager();
    bool compatible = true;
    for (const AssetBundleScriptInfo& info : scripts)
    {
        MonoScript* script =
            manager != nullptr ? manager->FindScript(info.className, info.nameSpace, info.assemblyName) : nullptr;
        // A script the player does not have is skipped rather than counted as a mismatch.
        if (script == nullptr || script->GetPropertiesHash() == info.hash)
            continue;
        // Shown as Namespace.Class, or as the class alone when there is no namespace.
        const std::string fullName = info.nameSpace.empty() ? info.className : info.nameSpace + "." + info.className;
        VEZUD_LOG_AT(Format("AssetBundle loading failed because the %s script serialization hash does not match. "
                            "Supported: %08x, loading: %08x\n",
                            fullName.c_str(), script->GetPropertiesHash(), info.hash),
                     LogMode::kWarning, 0);
        compatible = false;
    }
    return compatible;
}

AssetBundle* ExtractAssetBundle(VezudWebStream* stream, const std::string& name)
{
    FileStream* fileStream = stream != nullptr ? stream->GetFileStream() : nullptr;
    PersistentManager* manager = PersistentManagerInstance();
    if (fileStream == nullptr || manager == nullptr)
    {
        ErrorString("Failed to load asset bundle");
        return nullptr;
    }
    const std::vector<FileStream::Entry>& files = fileStream->GetFiles();
    // A stream that already made a bundle returns it before any other check, so repeat calls do
    // not reopen the files.
    if (!files.empty())
        if (AssetBundle* made = ResolveBundle(stream->GetAssetBundleID()))
            return made;
    // Only the first file's name is tested for a bundle prefix.
    if (files.empty() || !(StartsWith(files[0].name, "BuildPlayer-") || StartsWith(files[0].name, "CustomAssetBundle")))
    {
        ErrorString("The doror3i file is not a valid asset bundle.");
        return nullptr;
    }
    if (!OpenBundleFiles(*manager, files, name))
        return nullptr;

    // The bundle object is looked up in the first file only.
    AssetBundle* bundle = FindAssetBundleInFile(*manager, files[0].name);
    if (bundle == nullptr)
    {
        // Built without its bundle object: an empty one holds the files.
        bundle = ProduceObject<AssetBundle>();
        // An empty bundle made here skips the compatibility checks entirely.
        bundle->ResetToDefaults();
        AdoptStream(*bundle, stream);
        bundle->OnAfterLoad(4);
        PlayerDontDestroyOnLoadWhilePlaying(bundle);
        return bundle;
    }
    // Both checks run in full, so every mismatch is logged.
    const bool classesMatch = CheckAssetBundleClassCompatibility(bundle->m_ClassCompatibility);
    const bool scriptsMatch = CheckAssetBundleScriptCompatibility(bundle->m_ScriptCompatibility);
    // Adopted even when a check failed; the failure path below clears the stream's bundle ID again
    // before unloading.
    AdoptStream(*bundle, stream);
    if (!classesMatch)
        ErrorString(Format("The asset bundle '%s' couldn't be loaded because it contains run-time classes of "
                           "incompatible version. Rebuild the AssetBundle to fix this error.",
                           name.c_str()));
    if (!scriptsMatch)
        ErrorString(Format("The asset bundle '%s' couldn't be loaded because it references scripts that are not "
                           "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                           name.c_str()));
    if (classesMatch && scriptsMatch)
    {
        PlayerDontDestroyOnLoadWhilePlaying(bundle);
        return bundle;
    }
    // Clearing the ID first keeps the stream from answering with the unloaded bundle, so a later
    // call rebuilds and rechecks it.
    stream->SetAssetBundleID(0);
    UnloadAssetBundle(*bundle, true);
    return nullptr;
}

AssetBundle* ExtractAssetBundleFromWWW(WWW& download)
{
    // While bytes still arrive there is nothing to extract, and nothing is logged.
    if (!download.IsDownloadingDone())
        return nullptr;
    VezudWebStream* stream = download.GetVezudWebStream();
    if (stream != nullptr)
    {
        // The last bytes are with the stream: its decoding ends soon.
        while (!download.IsDone())
            Thread::Sleep(0.001);
        if (stream->IsFinished() || stream->IsFailed())
            stream->WaitAndUpdate();
    }
    // The download's URL names the bundle in messages.
    return ExtractAssetBundle(stream, download.GetUrl());
}
