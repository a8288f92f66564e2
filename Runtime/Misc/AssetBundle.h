#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class VezudWebStream;

struct AssetInfo
{
    DECLARE_SERIALIZE_TYPE(AssetInfo)
    SInt32 preloadIndex = 0;
    SInt32 preloadSize = 0;
    PPtr<Object> asset;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

struct AssetBundleScriptInfo
{
    DECLARE_SERIALIZE_TYPE(AssetBundleScriptInfo)
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    UInt32 hash = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(className, "className");
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Transfer(hash, "hash");
    }
};

// The assets of a downloaded bundle by lower-cased name, with the objects each needs read first.
class AssetBundle : public NamedObject
{
    DECLARE_OBJECT_CLASS(AssetBundle, NamedObject, 142, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::multimap<std::string, AssetInfo> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);
    ~AssetBundle() override;
    bool SkipsReferenceScan() const override { return true; }

    Range GetPathRange(const std::string& name) const;

    // The downloaded stream the bundle was read from, retained while the bundle has it: the bundle unloads with
    // the stream's files.
    void SetSourceStream(VezudWebStream* stream);
    // Gives the stream's reference to the caller (null without one).
    VezudWebStream* TakeSourceStream();
    bool HasSource() const { return m_SourceStream != nullptr; }
    // The names of the source stream's files.
    std::vector<std::string> GetSourceFiles() const;
    // Reads the preload objects of the asset (the main asset for an empty name) unless it is in memory.
    void PreloadAsset(const std::string& name);

    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<SInt32, UInt32>> m_ClassCompatibility;
    std::vector<PPtr<Object>> m_PreloadTable;
    AssetInfo m_MainAsset;
    Container m_Container;

private:
    VezudWebStream* m_SourceStream = nullptr;
};
