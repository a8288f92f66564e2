#include "Runtime/Misc/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShellHooks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/EngineRandom.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Machine.h"
#include "Runtime/Utilities/Word.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/PlayerLoopSteps.h"
#include "Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
namespace fs = std::filesystem;

bool StartTestGraphicsDevice()
{
    SetGfxDeviceCreationHook(&CreateGfxDeviceGLES);
    return InitializeGfxDevice(GetPlayerStartupColorSpace());
}

void StopTestGraphicsDevice()
{
    CleanupGfxDevice();
    SetGfxDeviceCreationHook(nullptr);
}

std::vector<std::string> s_Messages;

// Records the player's messages to the game objects it sits on; can cancel a quit.
class LoopProbe : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(LoopProbe, Vezud::Component, 200, false)
public:
    LoopProbe(MemoryLabel label, ObjectCreationMode mode)
        : Vezud::Component(label, mode)
    {
    }
    static void InitializeClass()
    {
        RegisterMessageHandler(GetClassIDStatic(), kPlayerPause, &OnPause, kBoolMessageParameter);
        RegisterMessageHandler(GetClassIDStatic(), kPlayerQuit, &OnQuit, kNoMessageParameter);
        RegisterMessageHandler(GetClassIDStatic(), kLevelWasLoaded, &OnLevel, kIntMessageParameter);
    }
    static void OnPause(Object* receiver, int, MessagePayload& data)
    {
        s_Messages.push_back(Format("%s pause %d", Name(receiver).c_str(), data.boolValue ? 1 : 0));
    }
    static void OnQuit(Object* receiver, int, MessagePayload&)
    {
        s_Messages.push_back(Name(receiver) + " quit");
        if (s_CancelQuit)
            GetInputManager().quitRequested = false;
    }
    static void OnLevel(Object* receiver, int, MessagePayload& data)
    {
        s_Messages.push_back(Format("%s level %d", Name(receiver).c_str(), data.intValue));
    }
    static std::string Name(Object* receiver)
    {
        return static_cast<LoopProbe*>(receiver)->GetGameObjectPtr()->GetName();
    }
    static bool s_CancelQuit;
};
bool LoopProbe::s_CancelQuit = false;
IMPLEMENT_OBJECT_CLASS(LoopProbe)

Transform& TransformOf(Vezud::GameObject* gameObject)
{
    return *gameObject->QueryComponent<Transform>();
}

int s_Presents = 0;
void CountPresent()
{
    ++s_Presents;
}

// The shared assets of level 2: its preload list and the asset it names, and one asset it does not name.
const char* const kSharedAssets = R"(objects:
  - class: PreloadData
    id: 1
    fields:
      m_Name: ""
      m_Assets: [{ ref: Banner }]
  - class: TextAsset
    id: 2
    name: Banner
    fields: { m_Name: Banner, m_Script: "Welcome" }
  - class: TextAsset
    id: 3
    name: Credits
    fields: { m_Name: Credits, m_Script: "Thanks" }
)";

// An asset bundle file: the bundle and one asset.
const char* const kBundle = R"(objects:
  - class: AssetBundle
    id: 1
    fields: { m_Name: extras }
  - class: TextAsset
    id: 2
    fields: { m_Name: Extra, m_Script: "more" }
)";

// The game's content as a host without the scripting runtime can build it: every file as it is, the main
// data without its scripts, script behaviours and scripting manager.
bool CopyContentWithoutScripts(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    // Every description of the data folder loses its scripts and the script components of its game objects.
    for (const fs::directory_entry& entry : fs::directory_iterator(to / "Data"))
    {
        if (entry.path().extension() != ".yaml")
            continue;
        YAML::Node description = YAML::LoadFile(entry.path().string());
        YAML::Node kept(YAML::NodeType::Sequence);
        for (YAML::Node object : description["objects"])
        {
            const std::string className = object["class"].as<std::string>();
            if (className == "MonoBehaviour" || className == "MonoScript" || className == "MonoManager")
                continue;
            if (className == "GameObject" && object["fields"] && object["fields"]["m_Component"])
            {
                YAML::Node components(YAML::NodeType::Sequence);
                for (const YAML::Node& component : object["fields"]["m_Component"])
                    if (component["first"].as<int>() != 114)
                        components.push_back(component);
                object["fields"]["m_Component"] = components;
            }
            // Clip curves of script fields lose their script reference.
            if (className == "AnimationClip" && object["fields"] && object["fields"]["m_FloatCurves"])
                for (YAML::Node curve : object["fields"]["m_FloatCurves"])
                    curve.remove("script");
            kept.push_back(object);
        }
        description["objects"] = kept;
        YAML::Emitter out;
        out << description;
        std::ofstream(entry.path()) << out.c_str();
    }
    return true;
}

bool BuildExtraFile(const fs::path& folder, const char* name, const char* text, const std::string& dataPath)
{
    fs::path description = folder / (std::string(name) + ".yaml");
    std::ofstream(description) << text;
    return BuildSerializedFile(description.string(), dataPath + "/" + name);
}

// Builds the game's data folder from Content/ with the data builder, then starts the player on it the way the
// shell does: engine without graphics, the graphics device on a headless GL context, engine with graphics and
// the first scene.
class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_Folder / "prefs");
        PlayerPrefs::CloseStore();
        SetUserFolderOverride(kUserConfigFolder, (m_Folder / "prefs").string());
        s_Messages.clear();
        s_Presents = 0;
        LoopProbe::s_CancelQuit = false;

        // The builder runs in a process of its own: the engine's message names are set up once per process.
        pid_t builder = fork();
        ASSERT_GE(builder, 0);
        if (builder == 0)
        {
            fs::create_directories(m_Folder / "Extra");
            const fs::path content = m_Folder / "Content";
            SetGeneratedContentFolder(VEZUD_GENERATED_CONTENT_DIR);
            bool built = CopyContentWithoutScripts(VEZUD_CONTENT_DIR, content) && InitializeEngineCore() &&
                         BuildDataFolder(content.string(), DataPath()) &&
                         BuildExtraFile(m_Folder / "Extra", "sharedassets2.assets", kSharedAssets, DataPath()) &&
                         BuildExtraFile(m_Folder / "Extra", "bundle", kBundle, DataPath());
            std::_Exit(built ? 0 : 1);
        }
        int status = 0;
        waitpid(builder, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        VEZUD_REQUIRE_GL(m_GL);
        RegisterClassLifecycleCallbacks(LoopProbe::GetClassIDStatic(), &LoopProbe::RegisterClass,
                                        &LoopProbe::InitializeClass, nullptr);
        static const ShellHooks kShell = {nullptr, &CountPresent, nullptr};
        SetShellHooks(&kShell);
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataPath(), m_Folder.string()));
        ASSERT_TRUE(StartTestGraphicsDevice());
        ASSERT_TRUE(PlayerInitEngineGraphics());
        LoadFirstScene();
        m_Started = true;
        // Stepped time: frames are not paced and each advances by one fixed step.
        GetTimeManagerPtr()->SetFrameStep(0.02);
    }
    void TearDown() override
    {
        if (m_Started)
            PlayerCleanup(true, true);
        StopTestGraphicsDevice();
        SetPlayerLoopTraceFile("");
        PlayerPrefs::CloseStore();
        SetUserFolderOverride(kUserConfigFolder, "");
    }

    std::string DataPath() const { return (m_Folder / "Data").string(); }

    static Vezud::GameObject* Find(const char* name)
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(Vezud::GameObject::GetClassIDStatic(), &objects, false);
        for (Object* object : objects)
            if (object->GetName() == name)
                return static_cast<Vezud::GameObject*>(object);
        return nullptr;
    }
    static Vezud::GameObject* MakeProbe(const char* name)
    {
        Vezud::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        gameObject->Deactivate();
        gameObject->AddComponentInternal(ProduceObject<LoopProbe>());
        gameObject->Activate();
        return gameObject;
    }
    // Runs frames, a millisecond apart, until the operation is delivered (the manager gave up its reference);
    // the number of frames, or -1 after 5 s.
    static int RunUntilDelivered(PreloadLevelOperation* operation)
    {
        for (int frames = 0; frames < 5000; ++frames)
        {
            if (operation->GetReferenceCount() == 1)
                return frames;
            PlayerLoop(false, true);
            Thread::Sleep(0.001);
        }
        return -1;
    }
    static std::vector<std::string> TakeMessages()
    {
        std::vector<std::string> messages;
        messages.swap(s_Messages);
        return messages;
    }

    TemporaryFolder m_Temporary{"vezud-loop"};
    fs::path m_Folder = m_Temporary.Path();
    HeadlessGL m_GL;
    bool m_Started = false;
};
typedef std::vector<std::string> Lines;

TEST(PlayerStartup, MissingMainDataStopsTheStart)
{
    LogCapture log;
    const TemporaryFolder empty("vezud-loop-empty");
    EXPECT_FALSE(PlayerInitEngineNoGraphics(empty.Path(), empty.Path()));
    EXPECT_EQ(log.Take(), "No mainData file was found, quitting player!\n");
}

TEST_F(PlayerLoopTest, FirstSceneAndTheFirstFramePresentingAtOnce)
{
    EXPECT_EQ(PlayerGetLoadedLevel(), 0);
    EXPECT_EQ(PlayerGetLoadedLevelName(), "Boot");
    EXPECT_EQ(PlayerGetLevelCount(), 4);
    ASSERT_NE(Find("World"), nullptr);
    EXPECT_EQ(TransformOf(Find("Player")).GetParent(), &TransformOf(Find("World")));
    EXPECT_FALSE(PlayerIsLoadingLevel());
    // The engine's graphics start made the job workers: one fewer than the processors.
    ASSERT_NE(JobSchedulerInstance(), nullptr);
    EXPECT_EQ(JobSchedulerInstance()->GetWorkerCount(), std::max(0, GetProcessorCount() - 1));

    // The first frame presents what it rendered and renders again; from then on each frame presents the
    // previous one at its start.
    EXPECT_TRUE(PlayerIsPresentPending());
    PlayerLoop(false, true);
    EXPECT_EQ(s_Presents, 1);
    EXPECT_FALSE(PlayerIsPresentPending());
    PlayerLoop(false, true);
    PlayerLoop(false, true);
    EXPECT_EQ(s_Presents, 3);
    EXPECT_EQ(GetTimeManagerPtr()->GetFrameCount(), 3);
}

// One frame's steps, in order; the second frame, past the first frame's extra present and rendering.
TEST_F(PlayerLoopTest, TraceOfOneFrameFollowsTheLoopOrder)
{
    PlayerLoop(false, true);
    std::string path = (m_Folder / "trace.txt").string();
    SetPlayerLoopTraceFile(path);
    PlayerLoop(false, true);
    SetPlayerLoopTraceFile("");
    std::ifstream file(path);
    Lines trace;
    for (std::string line; std::getline(file, line);)
        trace.push_back(line);
    EXPECT_EQ(trace, PlayerLoopFrameSteps(false, 1));
}

// At time scale 0 a frame takes the zero-length physics step and runs no fixed step: the fixed time stays.
TEST_F(PlayerLoopTest, AFrameAtTimeScaleZeroStepsPausedAndRunsNoFixedStep)
{
    PlayerLoop(false, true);
    TimeManager& time = *GetTimeManagerPtr();
    time.SetScale(0.0f);
    const double fixedTime = time.GetFixedTime();
    std::string path = (m_Folder / "trace.txt").string();
    SetPlayerLoopTraceFile(path);
    PlayerLoop(false, true);
    PlayerLoop(false, true);
    SetPlayerLoopTraceFile("");
    time.SetScale(1.0f);
    std::ifstream file(path);
    Lines trace;
    for (std::string line; std::getline(file, line);)
        trace.push_back(line);
    Lines frame = PlayerLoopFrameSteps(false, 0);
    frame.insert(std::find(frame.begin(), frame.end(), "DelayedCallManager::RunDueCalls 4") + 1,
                 "PhysicsManager::StepPaused");
    Lines expected = frame;
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(time.GetFixedTime(), fixedTime);
}

// The frame waits for the script's rate, or the display's refresh (60 Hz here) over the quality level's vertical
// sync count; no rate means 1000, the cap.
TEST_F(PlayerLoopTest, FrameWaitRateFromTheTargetRateAndVerticalSync)
{
    QualitySettings& quality = GetQualitySettings();
    QualitySetting& level = quality.m_QualitySettings[size_t(quality.m_CurrentQuality)];
    struct Case
    {
        int target;
        int vSyncCount;
        int rate;
    };
    const Case cases[] = {{-1, 0, 1000}, {0, 0, 1000}, {45, 0, 45},  {1500, 0, 1000},
                          {-1, 1, 60},   {45, 2, 30},  {200, 3, 20}, {45, -1, 45}};
    for (const Case& entry : cases)
    {
        SetTargetFrameRate(entry.target);
        level.vSyncCount = entry.vSyncCount;
        EXPECT_EQ(GetFrameWaitRate(), entry.rate) << entry.target << " " << entry.vSyncCount;
        EXPECT_EQ(GetTargetFrameRate(), entry.target);
    }
}

void CallTheLoopAgain()
{
    PlayerLoop(false, true);
}

TEST_F(PlayerLoopTest, ANestedLoopCallIsRefused)
{
    LogCapture log;
    SetPlayerScriptMessageDelivery(&CallTheLoopAgain);
    PlayerLoop(false, true);
    SetPlayerScriptMessageDelivery(nullptr);
    EXPECT_TRUE(log.Contains("PlayerLoop called recursively!"));
    EXPECT_EQ(GetTimeManagerPtr()->GetFrameCount(), 1);
    // The outer frame finished: the next one runs.
    PlayerLoop(false, true);
    EXPECT_EQ(GetTimeManagerPtr()->GetFrameCount(), 2);
}

struct LevelCase
{
    const char* name;
    int index;
};

// By index and by name (any case); frames go on while the loading thread reads, and the level replaces the
// first scene when it is taken over on the main thread.
TEST_F(PlayerLoopTest, LevelsLoadInTheBackgroundByIndexAndByName)
{
    for (LevelCase level : {LevelCase{"", 2}, LevelCase{"Level1", -1}, LevelCase{"LEVEL1", -1}})
    {
        SCOPED_TRACE(Format("'%s' %d", level.name, level.index));
        PreloadLevelOperation* operation = PlayerLoadLevelAsync(level.name, level.index, false, false);
        ASSERT_NE(operation, nullptr);
        // Held between operations: the loading thread takes the load but cannot start it.
        PreloadManager& preload = PreloadManagerInstance();
        preload.LockPreloading();
        for (int i = 0; i < 3; ++i)
            PlayerLoop(false, true);
        EXPECT_TRUE(PlayerIsLoadingLevel());
        EXPECT_FALSE(operation->IsDone());
        preload.UnlockPreloading();

        EXPECT_GT(RunUntilDelivered(operation), 0);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        // The shared assets' preload list names its banner.
        EXPECT_EQ(
            operation->GetPreloadAssets(),
            std::vector<SInt32>{PersistentManagerInstance()->InstanceIDForPathAndPathID("sharedassets2.assets", 2)});
        operation->Release();
        EXPECT_FALSE(PlayerIsLoadingLevel());
        EXPECT_EQ(PlayerGetLoadedLevel(), 2);
        EXPECT_EQ(PlayerGetLoadedLevelName(), "Level1");
        EXPECT_EQ(Find("World"), nullptr);
        Vezud::GameObject* arena = Find("Arena");
        ASSERT_NE(arena, nullptr);
        EXPECT_TRUE(arena->IsActive());
        EXPECT_FALSE(arena->IsPersistent());
        EXPECT_EQ(TransformOf(Find("Finish")).GetParent(), &TransformOf(arena));
        ASSERT_NE(Find("Marker"), nullptr);
        EXPECT_FALSE(Find("Marker")->IsActive());

        // Back to the first level for the next case.
        operation = PlayerLoadLevelAsync("Boot", -1, false, true);
        ASSERT_NE(operation, nullptr);
        PlayerLoop(false, true);
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
        EXPECT_EQ(Find("Arena"), nullptr);
        ASSERT_NE(Find("World"), nullptr);
    }
}

// A load that must complete is finished by the next frame's preloading step, with a background load queued
// before it.
TEST_F(PlayerLoopTest, AMustCompleteLoadFinishesTheQueueInTheNextFrame)
{
    PreloadLevelOperation* background = PlayerLoadLevelAsync("Menu", -1, false, false);
    PreloadLevelOperation* now = PlayerLoadLevelAsync("", 2, false, true);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(now, nullptr);
    PlayerLoop(false, true);
    EXPECT_TRUE(background->IsDone());
    EXPECT_TRUE(now->IsDone());
    EXPECT_FALSE(PlayerIsLoadingLevel());
    EXPECT_EQ(PlayerGetLoadedLevel(), 2);
    EXPECT_EQ(Find("Menu"), nullptr);
    EXPECT_NE(Find("Arena"), nullptr);
    background->Release();
    now->Release();
}

TEST_F(PlayerLoopTest, AdditiveLoadKeepsTheCurrentScene)
{
    PreloadLevelOperation* operation = PlayerLoadLevelAsync("Level1", -1, true, true);
    ASSERT_NE(operation, nullptr);
    Vezud::GameObject* probe = MakeProbe("Watcher");
    PlayerLoop(false, true);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_NE(Find("World"), nullptr);
    EXPECT_NE(Find("Arena"), nullptr);
    EXPECT_EQ(PlayerGetLoadedLevel(), 0);
    EXPECT_EQ(InstanceIDToObject(probe->GetInstanceID()), probe);
    EXPECT_EQ(TakeMessages(), Lines{});
}

TEST_F(PlayerLoopTest, AMissingLevelIsReportedAndFramesGoOn)
{
    const char* const kTail =
        " couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build "
        "settings use the menu File->Build Settings...";
    LogCapture log;
    EXPECT_EQ(PlayerLoadLevelAsync("Nowhere", -1, false, false), nullptr);
    EXPECT_TRUE(log.Contains(std::string("Level 'Nowhere' (-1)") + kTail));
    EXPECT_EQ(PlayerLoadLevelAsync("", 7, false, true), nullptr);
    EXPECT_TRUE(log.Contains(std::string("Level '' (7)") + kTail));
    // The level's file is gone from the data folder.
    fs::remove(m_Folder / "Data" / "level0");
    std::string levelFile, sharedAssets;
    int index = 5;
    EXPECT_FALSE(GetLevelFiles("Menu", -1, levelFile, sharedAssets, index));
    EXPECT_TRUE(log.Contains(std::string("Level 'Menu' (1)") + kTail));
    EXPECT_EQ(levelFile, "");
    EXPECT_EQ(index, -1);

    PlayerLoop(false, true);
    PlayerLoop(false, true);
    EXPECT_EQ(PlayerGetLoadedLevel(), 0);
    EXPECT_NE(Find("World"), nullptr);
    EXPECT_EQ(GetTimeManagerPtr()->GetFrameCount(), 2);

    EXPECT_TRUE(GetLevelFiles("", 2, levelFile, sharedAssets, index));
    EXPECT_EQ(levelFile, "level1");
    EXPECT_EQ(sharedAssets, "sharedassets2.assets");
    EXPECT_EQ(index, 2);
}

// A broken level file is reported; the player goes on.
TEST_F(PlayerLoopTest, ABrokenLevelFileIsReportedAndFramesGoOn)
{
    std::ofstream(m_Folder / "Data" / "level0", std::ios::binary) << std::string(64, '\x7f');
    SetFileOpenRetryDelay(0.001);
    LogCapture log;
    PreloadLevelOperation* operation = PlayerLoadLevelAsync("Menu", -1, false, true);
    ASSERT_NE(operation, nullptr);
    PlayerLoop(false, true);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_TRUE(log.Contains("The level file 'level0' could not be opened."));
    PlayerLoop(false, true);
    EXPECT_EQ(GetTimeManagerPtr()->GetFrameCount(), 2);
    EXPECT_EQ(Find("Menu"), nullptr);
}

// The queued unload of unused assets runs on the main thread and frees a file asset nothing refers to.
TEST_F(PlayerLoopTest, UnusedAssetsUnloadThroughTheQueue)
{
    const SInt32 bannerID = PersistentManagerInstance()->InstanceIDForPathAndPathID("sharedassets2.assets", 2);
    ASSERT_NE(PPtr<Object>(bannerID).Get(), nullptr);
    UnloadUnusedAssetsOperation* operation = PreloadManagerInstance().UnloadUnusedAssets();
    EXPECT_FALSE(operation->IsDone());
    for (int frame = 0; frame < 5000 && operation->GetReferenceCount() > 1; ++frame)
    {
        PlayerLoop(false, true);
        Thread::Sleep(0.001);
    }
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
    EXPECT_EQ(InstanceIDToObject(bannerID), nullptr);
    EXPECT_NE(Find("World"), nullptr);
}

// Unloading a bundle keeps its assets in memory, detached from the file, or destroys them with the flag.
TEST_F(PlayerLoopTest, AssetBundleUnloadKeepsOrDropsItsObjects)
{
    PersistentManager& manager = *PersistentManagerInstance();
    for (bool unloadAll : {false, true})
    {
        SCOPED_TRACE(unloadAll);
        AssetBundle* bundle = PPtr<AssetBundle>(manager.InstanceIDForPathAndPathID("bundle", 1));
        ASSERT_NE(bundle, nullptr);
        const SInt32 bundleID = bundle->GetInstanceID();
        Object* extra = PPtr<Object>(manager.InstanceIDForPathAndPathID("bundle", 2));
        ASSERT_NE(extra, nullptr);
        const SInt32 extraID = extra->GetInstanceID();
        UnloadAssetBundle(*bundle, unloadAll);
        EXPECT_EQ(InstanceIDToObject(bundleID), nullptr);
        EXPECT_EQ(InstanceIDToObject(extraID), unloadAll ? nullptr : extra);
        // Read again, the file's objects get new instance IDs.
        EXPECT_NE(manager.InstanceIDForPathAndPathID("bundle", 2), extraID);
    }
    LogCapture log;
    AssetBundle* loose = ProduceObject<AssetBundle>();
    UnloadAssetBundle(*loose, true);
    EXPECT_TRUE(log.Contains("Resource file has already been unloaded."));
    Object::DestroyLocked(loose);
}

// Kept objects survive the change with everything they reference; every active game object hears
// "OnLevelWasLoaded" with the new index.
TEST_F(PlayerLoopTest, KeptObjectsSurviveALevelChangeAndHearTheLevel)
{
    Vezud::GameObject* kept = MakeProbe("Keeper");
    Vezud::GameObject* child = CreateGameObject("KeeperChild", "Transform", nullptr);
    TransformOf(child).SetParent(&TransformOf(kept));
    Vezud::GameObject* lost = MakeProbe("Lost");
    const SInt32 lostID = lost->GetInstanceID();
    PlayerDontDestroyOnLoad(kept);
    PlayerDontDestroyOnLoad(nullptr);
    for (int i = 0; i < kEngineRandomGeneratorCount; ++i)
        GetEngineRandomGenerator(i).NextUInt32();

    PreloadLevelOperation* operation = PlayerLoadLevelAsync("Level1", -1, false, true);
    ASSERT_NE(operation, nullptr);
    PlayerLoop(false, true);
    operation->Release();
    EXPECT_EQ(PlayerGetLoadedLevel(), 2);
    EXPECT_EQ(InstanceIDToObject(kept->GetInstanceID()), kept);
    EXPECT_TRUE(kept->IsActive());
    EXPECT_EQ(Find("KeeperChild"), child);
    EXPECT_EQ(TransformOf(child).GetParent(), &TransformOf(kept));
    EXPECT_EQ(InstanceIDToObject(lostID), nullptr);
    EXPECT_EQ(Find("World"), nullptr);
    EXPECT_EQ(TakeMessages(), Lines{"Keeper level 2"});
    EXPECT_EQ(PlayerGetDontDestroyOnLoadObjects().count(kept->GetInstanceID()), 1u);
    // The engine's generators start again from seeds 1 to 5.
    for (int i = 0; i < kEngineRandomGeneratorCount; ++i)
        EXPECT_EQ(GetEngineRandomGenerator(i).GetX(), UInt32(i + 1)) << i;
}

TEST_F(PlayerLoopTest, PauseStatesAndTheirMessages)
{
    MakeProbe("Listener");
    Vezud::GameObject* sleeper = MakeProbe("Sleeper");
    sleeper->Deactivate();
    struct Step
    {
        int state;
        int expected;
        Lines messages;
    };
    const Step steps[] = {
        {kPlayerPausedSilently, kPlayerPausedSilently, {}},
        {kPlayerPaused, kPlayerPaused, {"Listener pause 1"}},
        {kPlayerPausedSilently, kPlayerPaused, {}}, // 2 to 1 is refused
        {kPlayerPaused, kPlayerPaused, {}},
        {kPlayerRunning, kPlayerRunning, {"Listener pause 0"}},
        {kPlayerRunning, kPlayerRunning, {}},
        {kPlayerPaused, kPlayerPaused, {"Listener pause 1"}},
        {kPlayerRunning, kPlayerRunning, {"Listener pause 0"}},
    };
    for (const Step& step : steps)
    {
        SetPlayerPause(step.state);
        EXPECT_EQ(GetPlayerPause(), step.expected) << step.state;
        EXPECT_EQ(TakeMessages(), step.messages) << step.state;
    }
}

// A process killed right after a pause, a resume (changing the state or not) or a quit keeps the
// preferences set before it.
TEST_F(PlayerLoopTest, PreferencesAreDurableAfterEveryPauseAndQuit)
{
    const std::function<void()> actions[] = {
        [] { SetPlayerPause(kPlayerPaused); },
        [] { SetPlayerPause(kPlayerRunning); },
        [] { PlayerCleanup(false, true); },
    };
    // A forked process has no loading thread: stop it here so the quit does not wait for it.
    StopPreloadManager();
    int value = 0;
    for (const std::function<void()>& action : actions)
    {
        ++value;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            PlayerPrefs::SetInt("progress", value);
            action();
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        PlayerPrefs::CloseStore();
        EXPECT_EQ(PlayerPrefs::GetInt("progress", -1), value) << value;
    }
}

// Every quit is forced here, so a script that cancels it in "OnApplicationQuit" does not keep the player;
// a quit that is not forced is cancelled.
TEST_F(PlayerLoopTest, QuitReachesActiveGameObjectsAndShutdownLeavesNoObjects)
{
    MakeProbe("Listener");
    LoopProbe::s_CancelQuit = true;
    EXPECT_FALSE(PlayerNotifyQuit(false));
    EXPECT_EQ(TakeMessages(), Lines{"Listener quit"});

    PreloadLevelOperation* pending = PlayerLoadLevelAsync("Level1", -1, false, false);
    ASSERT_NE(pending, nullptr);
    pending->Release();
    ASSERT_GT(Object::FindAllDerivedObjects(Object::GetClassIDStatic(), nullptr, false), 10);
    // The quit without the engine's clean-up, then the engine's object teardown on its own.
    EXPECT_TRUE(PlayerCleanup(false, true));
    m_Started = false;
    EXPECT_EQ(TakeMessages(), Lines{"Listener quit"});
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    EXPECT_EQ(PersistentManagerInstance(), nullptr);
    DestroyAllObjects();
    EXPECT_EQ(Object::FindAllDerivedObjects(Object::GetClassIDStatic(), nullptr, false), 0);
    for (int index = 0; index < ManagerContext::kManagerCount; ++index)
        EXPECT_EQ(ManagerAtIndex(index), nullptr) << index;
    ShutdownEngine();
    EXPECT_EQ(JobSchedulerInstance(), nullptr);
}
} // namespace
