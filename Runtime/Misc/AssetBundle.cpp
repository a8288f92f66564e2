/*
 * AssetBundle holds a downloaded bundle's asset table and keeps a counted reference to the stream
 * it came from. Its serialization copies the multimap and the pair list through vectors of
 * serializable pair structs and rebuilds them after reading. Lookups turn names into resource keys
 * first. PreloadAsset loads the slice of the preload table recorded for an asset.
 */
#include "Runtime/Misc/AssetBundle.h"

#include <algorithm>

#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/ResourceManager.h"

namespace
{
// One container entry in serialized form, typed as "pair".
struct AssetContainerPair
{
    DECLARE_SERIALIZE_TYPE(pair)
    std::string first;
    AssetInfo second;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// One class-compatibility entry in serialized form.
struct ClassCompatibilityPair
{
    DECLARE_SERIALIZE_TYPE(pair)
    SInt32 first = 0;
    UInt32 second = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
} // namespace

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
    SetHideFlags(4);
}

AssetBundle::~AssetBundle()
{
    // Drops the reference taken in SetSourceStream.
    if (m_SourceStream != nullptr)
        m_SourceStream->Release();
}

void AssetBundle::SetSourceStream(VezudWebStream* stream)
{
    // The new stream is retained before the old one is released, so passing the current stream
    // again never drops its count to zero.
    if (stream != nullptr)
        stream->Retain();
    if (m_SourceStream != nullptr)
        m_SourceStream->Release();
    m_SourceStream = stream;
}

VezudWebStream* AssetBundle::TakeSourceStream()
{
    // Hands over the reference without releasing it; the caller must release it.
    VezudWebStream* stream = m_SourceStream;
    m_SourceStream = nullptr;
    return stream;
}

std::vector<std::string> AssetBundle::GetSourceFiles() const
{
    std::vector<std::string> names;
    // Gives an empty list when there is no stream or it has no file stream.
    FileStream* files = m_SourceStream != nullptr ? m_SourceStream->GetFileStream() : nullptr;
    if (files != nullptr)
        for (const FileStream::Entry& entry : files->GetFiles())
            names.push_back(entry.name);
    return names;
}

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_PreloadTable);
    // The maps go through vectors; the reference visitor sees a copy, so they stay unchanged.
    std::vector<AssetContainerPair> container;
    std::vector<ClassCompatibilityPair> classes;
    // Only a write or visit needs the maps copied out; on reading the vectors start empty.
    if (!transfer.IsReading())
    {
        for (const auto& entry : m_Container)
            container.push_back(AssetContainerPair{entry.first, entry.second});
        for (const auto& entry : m_ClassCompatibility)
            classes.push_back(ClassCompatibilityPair{entry.first, entry.second});
    }
    // The transfer order of these fields is the stored layout, so reads and writes must keep it.
    transfer.Transfer(container, "m_Container");
    TRANSFER(m_MainAsset);
    TRANSFER(m_ScriptCompatibility);
    transfer.Transfer(classes, "m_ClassCompatibility");
    // After reading, the maps are rebuilt from scratch. The multimap keeps every entry, including
    // repeated names.
    if (transfer.IsReading())
    {
        m_Container.clear();
        for (AssetContainerPair& entry : container)
            m_Container.emplace(entry.first, entry.second);
        m_ClassCompatibility.clear();
        for (const ClassCompatibilityPair& entry : classes)
            m_ClassCompatibility.emplace_back(entry.first, entry.second);
    }
}

AssetBundle::Range AssetBundle::GetPathRange(const std::string& name) const
{
    // An empty range when no asset has the key; several entries when the name repeats.
    return m_Container.equal_range(ToResourceKey(name));
}

void AssetBundle::PreloadAsset(const std::string& name)
{
    // An empty name means the main asset.
    const AssetInfo* info = &m_MainAsset;
    if (!name.empty())
    {
        Container::const_iterator found = m_Container.find(ToResourceKey(name));
        // An unknown name preloads nothing.
        if (found == m_Container.end())
            return;
        info = &found->second;
    }
    // Skips assets already in memory and assets with nothing to preload.
    if (InstanceIDToObjectNoLock(info->asset.GetInstanceID()) != nullptr || info->preloadSize == 0)
        return;
    // The range comes from the file: in 64 bits, and only the part inside the table.
    const SInt64 begin = std::max<SInt64>(info->preloadIndex, 0);
    const SInt64 end =
        std::min<SInt64>(SInt64(info->preloadIndex) + SInt64(info->preloadSize), SInt64(m_PreloadTable.size()));
    for (SInt64 i = begin; i < end; ++i)
        m_PreloadTable[size_t(i)].Get();
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
IMPLEMENT_OBJECT_CLASS(AssetBundle)
