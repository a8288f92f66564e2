/*
 * Tests bundle extraction against a fresh PathNamePersistentManager and BuildSettings in each
 * test. Streams come either from a real download through a loopback HTTP server or from YAML
 * object descriptions. DataBuilder turns those descriptions into serialized files, which are
 * wrapped in one-file web streams. The cases cover answering a download again and refusing its
 * files a second time, the accepted file-name prefixes, logging of each class-hash mismatch, the
 * empty bundle for a file without a bundle object, and preload ranges outside the table.
 */
#include "Runtime/Misc/ExtractAssetBundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "PlatformDependent/CommonWebPlugin/WebStream.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Testing/LogCapture.h"
#include "Testing/LoopbackHttpServer.h"
#include "Testing/PlayerClasses.h"
#include "Testing/TemporaryFolder.h"
#include "Testing/WebStreamFixtures.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
const char* const kGreeting = "Hello from the downloaded bundle";

std::vector<UInt8> ReadBytes(const std::string& path)
{
    std::string bytes;
    // A missing file fails the test but still returns an empty vector, so the caller carries on.
    EXPECT_TRUE(ReadFileIntoString(bytes, path)) << path;
    return std::vector<UInt8>(bytes.begin(), bytes.end());
}

// A decoded stream of one file, the caller's reference.
VezudWebStream* StreamOf(const std::vector<UInt8>& bytes)
{
    // Created with an empty URL; the whole buffer is fed at once and decoded before returning. The
    // caller owns the reference and passes it to Keep so TearDown releases it.
    VezudWebStream* stream = new VezudWebStream(std::string(), 0);
    stream->FeedData(bytes.data(), bytes.size(), true);
    stream->WaitAndUpdate();
    return stream;
}

class ExtractAssetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPlayerClassesOnce();
        // The earlier manager is restored in TearDown, so each test works on its own file table.
        m_Previous = PersistentManagerInstance();
        m_Manager = new PathNamePersistentManager();
        SetPersistentManagerInstance(m_Manager);
        m_Build = ProduceObject<BuildSettings>();
        ManagerContext::Instance().SetManager(ManagerContext::kBuildSettings, m_Build);
    }
    void TearDown() override
    {
        // Streams are released before the objects and manager they refer to are destroyed.
        for (VezudWebStream* stream : m_Streams)
            stream->Release();
        ManagerContext::Instance().SetManager(ManagerContext::kBuildSettings, nullptr);
        Object::DestroyLocked(m_Build);
        // Destroys the object at each even instance ID up to the highest the manager's remapper
        // handed out, then puts the earlier manager back before deleting this one.
        SInt32 highest = m_Manager->GetRemapper().GetHighestID();
        for (SInt32 id = 2; id <= highest; id += 2)
            Object::DestroyLocked(InstanceIDToObject(id));
        SetPersistentManagerInstance(m_Previous);
        delete m_Manager;
    }
    VezudWebStream* Keep(VezudWebStream* stream)
    {
        m_Streams.push_back(stream);
        return stream;
    }
    // A stream of one serialized file under the name, built from a description of its objects.
    VezudWebStream* BundleStream(const std::string& fileName, const std::string& objects)
    {
        // The YAML description and the built file sit side by side in the test's temporary folder.
        const std::string description = m_Folder.Path() + "/" + fileName + ".yaml";
        std::ofstream(description) << "objects:\n" << objects;
        std::string error;
        const std::string built = m_Folder.Path() + "/" + fileName;
        EXPECT_TRUE(BuildSerializedFile(description, built, &error)) << error;
        // The stream's single file carries the built bytes under fileName, which is the name
        // ExtractAssetBundle checks for a prefix.
        return Keep(StreamOf(WebStreamFixtures::Stream({{fileName, ReadBytes(built)}}, false, {1})));
    }

    PersistentManager* m_Previous = nullptr;
    PathNamePersistentManager* m_Manager = nullptr;
    BuildSettings* m_Build = nullptr;
    std::vector<VezudWebStream*> m_Streams;
    TemporaryFolder m_Folder{"vezud-bundles"};
};

std::string MainText(AssetBundle* bundle)
{
    // Sentinel strings let a test compare a missing bundle or text with EXPECT_EQ.
    if (bundle == nullptr)
        return "no bundle";
    bundle->PreloadAsset(std::string());
    TextAsset* text = dynamic_cast<TextAsset*>(bundle->m_MainAsset.asset.Get());
    return text != nullptr ? text->GetScript() : "no text";
}

TEST_F(ExtractAssetBundleTest, TheBuiltBundleDownloadsOnceAndUnloadsWithItsFiles)
{
    LoopbackHttpServer server;
    const std::vector<UInt8> bytes = ReadBytes(VEZUD_BUILD_DATA "/Raw/GreetingBundle.vezud");
    server.SetFile("bundle", std::string(bytes.begin(), bytes.end()));
    WWW* download = WWW::Create(server.Url("/file/bundle"), nullptr, -1, {}, false, 0);
    // Asked before the download is done, extraction answers null.
    EXPECT_EQ(nullptr, ExtractAssetBundleFromWWW(*download)); // still running
    // Waits at most 5000 times 2 ms, about ten seconds.
    for (int i = 0; i < 5000 && !download->IsDownloadingDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    AssetBundle* bundle = ExtractAssetBundleFromWWW(*download);
    EXPECT_EQ(kGreeting, MainText(bundle));
    // A second call returns the same bundle through the stream's recorded ID.
    EXPECT_EQ(bundle, ExtractAssetBundleFromWWW(*download));
    EXPECT_TRUE(m_Manager->IsStreamLoaded("CustomAssetBundle-Greeting"));

    {
        // The same files from a second stream.
        LogCapture log;
        // The same bytes in a new stream name the same file, which is already open, so this bundle
        // is refused.
        EXPECT_EQ(nullptr, ExtractAssetBundle(Keep(StreamOf(bytes)), "second"));
        EXPECT_TRUE(log.Contains("The asset bundle 'second' can't be loaded because another asset bundle with the "
                                 "same files are already loaded"));
    }
    ASSERT_NE(nullptr, bundle);
    UnloadAssetBundle(*bundle, true);
    // Unloading the bundle closes its file, so the name is free again.
    EXPECT_FALSE(m_Manager->IsStreamLoaded("CustomAssetBundle-Greeting"));
    download->Release();
}
std::string BundleObjects(const std::string& bundleFields)
{
    // The bundle at local ID 1 points its main asset at the text at ID 2; bundleFields is spliced
    // into the bundle's fields before the text object.
    return "  - class: AssetBundle\n    id: 1\n    name: Bundle\n    fields:\n"
           "      m_MainAsset: { preloadIndex: 0, preloadSize: 0, asset: { ref: Text } }\n" +
           bundleFields +
           "  - class: TextAsset\n    id: 2\n    name: Text\n    fields: { m_Name: Text, m_Script: bundled }\n";
}

TEST_F(ExtractAssetBundleTest, OnlyBundleFileNamesAreAccepted)
{
    const struct
    {
        const char* fileName;
        bool accepted;
    } cases[] = {{"BuildPlayer-Menu", true}, {"CustomAssetBundle7", true}, {"Bundle", false}};
    for (const auto& c : cases)
    {
        LogCapture log;
        AssetBundle* bundle = ExtractAssetBundle(BundleStream(c.fileName, BundleObjects("")), c.fileName);
        EXPECT_EQ(c.accepted ? "bundled" : "no bundle", MainText(bundle)) << c.fileName;
        EXPECT_EQ(!c.accepted, log.Contains("The doror3i file is not a valid asset bundle.")) << c.fileName;
        // Accepted bundles are unloaded each round, so no file stays open past its case.
        if (bundle != nullptr)
            UnloadAssetBundle(*bundle, true);
    }
    LogCapture log;
    // A null stream fails before any file-name check.
    EXPECT_EQ(nullptr, ExtractAssetBundle(nullptr, "none"));
    EXPECT_TRUE(log.Contains("Failed to load asset bundle"));
}

TEST_F(ExtractAssetBundleTest, EveryMismatchingClassIsLoggedAndTheBundleUnloaded)
{
    // Classes 49 and 142 get listed hashes 0x1111 and 0x2222; class 1 is not listed.
    m_Build->runtimeClassHashes = {{49, 0x1111}, {142, 0x2222}};
    // The decimal hashes appear in hex in the log. 39321 is 0x9999 and fails for class 49, 8738
    // equals 0x2222 and passes, and 34952 is 0x8888 and fails for class 142. Class 1 passes
    // because the build lists no hash for it.
    VezudWebStream* stream = BundleStream("CustomAssetBundle-Old",
                                          BundleObjects("      m_ClassCompatibility: [{ first: 1, second: 5 }, "
                                                        "{ first: 49, second: 39321 }, { first: 142, second: 8738 }, "
                                                        "{ first: 142, second: 34952 }]\n"
                                                        "      m_ScriptCompatibility: [{ className: Unknown, "
                                                        "nameSpace: Game, assemblyName: Other.dll, hash: 7 }]\n"));
    // A second request on the same stream runs the checks again, because the failed first one
    // cleared the stream's bundle ID and closed its file.
    for (int request = 0; request < 2; ++request)
    {
        LogCapture log;
        EXPECT_EQ(nullptr, ExtractAssetBundle(stream, "old"));
        EXPECT_TRUE(log.Contains("AssetBundle loading failed because the TextAsset class serialization hash does not "
                                 "match. Supported: 00001111, loading: 00009999"));
        EXPECT_TRUE(log.Contains("AssetBundle loading failed because the AssetBundle class serialization hash does "
                                 "not match. Supported: 00002222, loading: 00008888"));
        EXPECT_TRUE(log.Contains("The asset bundle 'old' couldn't be loaded because it contains run-time classes of "
                                 "incompatible version. Rebuild the AssetBundle to fix this error."));
        // The unknown script passes; the class 1 the build does not list too.
        EXPECT_FALSE(log.Contains("script"));
        EXPECT_FALSE(m_Manager->IsStreamLoaded("CustomAssetBundle-Old"));
    }
}

TEST_F(ExtractAssetBundleTest, AFileWithoutItsBundleObjectGetsAnEmptyBundle)
{
    VezudWebStream* stream =
        BundleStream("CustomAssetBundle-Bare",
                     "  - class: TextAsset\n    id: 3\n    name: Text\n    fields: { m_Name: Text, m_Script: bare }\n");
    AssetBundle* bundle = ExtractAssetBundle(stream, "bare");
    ASSERT_NE(nullptr, bundle);
    EXPECT_TRUE(bundle->HasSource());
    // The empty bundle is answered again too, and it still owns the stream's one file.
    EXPECT_EQ(bundle, ExtractAssetBundle(stream, "bare"));
    EXPECT_EQ(std::vector<std::string>{"CustomAssetBundle-Bare"}, bundle->GetSourceFiles());
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(m_Manager->IsStreamLoaded("CustomAssetBundle-Bare"));
}
TEST_F(ExtractAssetBundleTest, PreloadRangesFromTheFileStayInsideTheTable)
{
    AssetBundle* bundle = ProduceObject<AssetBundle>();
    // A two-entry table faces indices and sizes that are negative, far past its end, or whose sum
    // exceeds the SInt32 range, as 2125419086 plus 698848184 does.
    bundle->m_PreloadTable.resize(2);
    for (const std::pair<SInt32, SInt32>& range :
         {std::pair<SInt32, SInt32>{2125419086, 698848184}, {-5, 3}, {1, -4}, {-2147483647, 2147483647}})
    {
        bundle->m_MainAsset.preloadIndex = range.first;
        bundle->m_MainAsset.preloadSize = range.second;
        // The test has no expectations; each preload call only has to return.
        bundle->PreloadAsset(std::string());
    }
    Object::DestroyLocked(bundle);
}
} // namespace
