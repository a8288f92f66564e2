// Asset bundles from arbitrary web streams: the stream is decoded, its files opened as memory streams, the bundle
// read and checked, its main asset loaded, and the bundle unloaded with its objects and files.

#include <cstddef>
#include <cstdint>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/ExtractAssetBundle.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/PlayerClasses.h"

namespace
{
void Quiet(LogType, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(&Quiet, nullptr);
    SetWebStreamDecodedSizeLimit(8u << 20);
    RegisterPlayerClassesOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    PathNamePersistentManager manager;
    SetPersistentManagerInstance(&manager);
    VezudWebStream* stream = new VezudWebStream(std::string(), 0);
    stream->FeedData(bytes, size, true);
    stream->WaitAndUpdate();
    if (AssetBundle* bundle = ExtractAssetBundle(stream, "fuzzed"))
    {
        bundle->PreloadAsset(std::string());
        bundle->m_MainAsset.asset.Get();
        UnloadAssetBundle(*bundle, true);
    }
    stream->Release();
    // Whatever else the files' objects made.
    SInt32 highest = manager.GetRemapper().GetHighestID();
    for (SInt32 id = 2; id <= highest; id += 2)
        Object::DestroyLocked(InstanceIDToObject(id));
    SetPersistentManagerInstance(nullptr);
    return 0;
}
