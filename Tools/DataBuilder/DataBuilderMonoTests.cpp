/*
 * Tests the builder's scripting support end to end. Each test writes descriptions or takes the
 * game's real content, builds them with BuildDataFolder, loads objects back by file and path ID
 * through the fixture's own PathNamePersistentManager, and checks them with managed probe methods.
 * The failure cases edit a reference description by text replacement and expect the build to fail
 * with a file:line: field message, the same message in the log, and no output folder. The
 * game-content tests first add the game assembly to the host's manager and then run the built boot
 * scene. Every instance ID goes into m_Loaded, so TearDownLoaded destroys it before the previous
 * persistent manager comes back.
 */
#include "Tools/DataBuilder/DataBuilderMono.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
// Builds fixtures in a temporary folder with the builder running in this host, then reads them back through a
// persistent manager of its own.
class ScriptDataTest : public testing::Test
{
public:
    // The support is installed for each test, and the host's persistent manager is saved so that
    // TearDown can reinstate it.
    void SetUp() override
    {
        InstallDataBuilderMono();
        std::filesystem::create_directories(m_Folder / "Content" / "Data");
        m_Previous = PersistentManagerInstance();
    }
    void TearDownLoaded()
    {
        // Scene objects before the scripts they use.
        for (int pass = 0; pass < 2; ++pass)
            for (SInt32 id : m_Loaded)
            {
                // The same IDs are walked twice: the first pass destroys everything except
                // scripts, the second destroys the scripts. IDs already destroyed resolve to null
                // and are skipped, so duplicates in m_Loaded do no harm.
                Object* object = InstanceIDToObject(id);
                if (object != nullptr && (pass == 1 || object->GetClassID() != MonoScript::GetClassIDStatic()))
                    Object::DestroyLocked(object);
            }
        m_Loaded.clear();
    }
    void TearDown() override
    {
        // Loaded objects are destroyed while the reader still exists; only then is the reader
        // dropped and the saved manager put back.
        TearDownLoaded();
        m_Reader.reset();
        SetPersistentManagerInstance(m_Previous);
        // The support is only detached here; ShutdownDataBuilderMono is not called.
        SetDataBuilderScripting(nullptr);
    }
    void Describe(const char* name, const std::string& text)
    {
        // Descriptions go under Content/Data; Build passes Content as the content folder and
        // writes into Out.
        std::ofstream(m_Folder / "Content" / "Data" / name) << text;
    }
    std::string Out() const { return (m_Folder / "Out").string(); }
    bool Build(std::string* error = nullptr) { return BuildDataFolder((m_Folder / "Content").string(), Out(), error); }
    Object* Load(const char* file, SInt32 pathID)
    {
        // The reader is created and installed on the first load, so tests that never load keep the
        // host's manager.
        if (m_Reader == nullptr)
        {
            m_Reader = std::make_unique<PathNamePersistentManager>();
            SetPersistentManagerInstance(m_Reader.get());
        }
        std::string path = Out() + "/" + file;
        SInt32 id = m_Reader->InstanceIDForPathAndPathID(path, pathID);
        Object* object = m_Reader->LoadObject(id);
        // Each requested ID is recorded for teardown, even when the load gives null.
        m_Loaded.push_back(id);
        return object;
    }
    // Calls the script's parameterless Describe method and returns its string, which is how these
    // tests see the serialized field values.
    static std::string Describe(MonoBehaviour* behaviour)
    {
        return MonoStringToCpp(reinterpret_cast<MonoString*>(
            CallScriptMethodByName(behaviour->GetInstance(), "Describe", nullptr, nullptr)));
    }

    TemporaryFolder m_Temporary{"vezud-databuilder-mono"};
    std::filesystem::path m_Folder = m_Temporary.Path();
    PersistentManager* m_Previous = nullptr;
    std::unique_ptr<PathNamePersistentManager> m_Reader;
    std::vector<SInt32> m_Loaded;
};

// One object of each kind: a texture to reference, a script naming FieldScript in the test
// assembly, a game object, and a behaviour with a field of every serialized kind, all referring to
// each other by name. The failure cases search for substrings of this text, so editing it can
// break them.
const char* const kFieldScene = R"(objects:
  - class: Texture
    id: 1
    name: Tex
  - class: MonoScript
    id: 2
    name: FieldScriptAsset
    fields: { m_Name: FieldScript, m_ClassName: FieldScript, m_Namespace: VezudTests, m_AssemblyName: VezudTests.dll }
  - class: GameObject
    id: 3
    name: Holder
    fields:
      m_Name: Holder
      m_Component: [{ first: 114, second: { ref: Fields } }]
  - class: MonoBehaviour
    id: 4
    name: Fields
    fields:
      m_GameObject: { ref: Holder }
      m_Script: { ref: FieldScriptAsset }
      baseValue: 7
      flag: true
      count: -12
      speed: 2.5
      precise: 0.125
      title: "h\u00e9llo"
      position: { x: 1, y: 2, z: 3 }
      mood: 1
      tiny: 2
      texture: { ref: Tex }
      nested: { level: 4, label: deep }
      numbers: [1, 2, 3]
      bytes: [9, 8, 7, 6, 5]
      names: [a, "", c]
      weights: [0.5, 1.5]
      children: [{ level: 11, label: kid }, { level: 0 }]
      hidden: 42
)";

TEST_F(ScriptDataTest, ScriptFieldsOfEveryKindLoadWithTheFilesValues)
{
    Describe("mainData.yaml", kFieldScene);
    std::string error;
    ASSERT_TRUE(Build(&error)) << error;

    // Path ID 4 is the id the description gives the behaviour.
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Load("mainData", 4));
    ASSERT_NE(behaviour, nullptr);
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(behaviour->GetScript()->GetScriptClassName(), "FieldScript");
    // A script is a text asset declaring its class; its text is not part of its data.
    EXPECT_TRUE(behaviour->GetScript()->IsDerivedFrom(TextAsset::GetClassIDStatic()));
    EXPECT_EQ(static_cast<TextAsset*>(behaviour->GetScript())->GetDeclaredName(), "FieldScript");
    ASSERT_NE(behaviour->GetGameObjectPtr(), nullptr);
    // The game object came in by reference and is recorded so that teardown destroys it.
    m_Loaded.push_back(behaviour->GetGameObjectPtr()->GetInstanceID());
    // The reference field holds the texture of the same file; fields the file leaves out keep the class's values.
    EXPECT_EQ(Describe(behaviour), "7 True -12 2.5 0.125 h\xc3\xa9llo (1,2,3) Angry C texture 4:deep [1,2,3] "
                                   "[9,8,7,6,5] [a,,c] [0.5,1.5] 2/2 [11:kid,0:] 42 0 0");
    // The texture is fetched by its path ID so that its instance ID can be recorded for teardown.
    Object* texture = m_Reader->LoadObject(m_Reader->InstanceIDForPathAndPathID(Out() + "/mainData", 1));
    ASSERT_NE(texture, nullptr);
    m_Loaded.push_back(texture->GetInstanceID());

    // Written again from memory, the behaviour gives the bytes it was read from.
    SerializeBuffer again;
    WriteObjectToBuffer(*behaviour, again);
    ASSERT_NE(behaviour, nullptr);
    MonoBehaviour* copy = ProduceObject<MonoBehaviour>();
    // The copy goes first in m_Loaded so that it is destroyed before the originals.
    m_Loaded.insert(m_Loaded.begin(), copy->GetInstanceID());
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, again.data(), again.size()));
    // Equal Describe strings show that the written buffer carries every field value the reader
    // gave.
    EXPECT_EQ(Describe(copy), Describe(behaviour));
}

TEST_F(ScriptDataTest, BrokenScriptDescriptionsNameFileLineAndFieldAndWriteNothing)
{
    struct Case
    {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"      hidden: 42\n", "      hidden: 42\n      m_Nope: 1\n",
         "mainData.yaml:38: field 'm_Nope': MonoBehaviour has no such field"},
        {"count: -12", "count: many", "mainData.yaml:23: field 'count': the value has the wrong type"},
        {"{ level: 4, label: deep }", "{ level: 4, depth: 1 }",
         "mainData.yaml:31: field 'depth': Nested has no such field"},
        {"numbers: [1, 2, 3]", "numbers: 3", "mainData.yaml:32: field 'numbers': a list is expected"},
        {"texture: { ref: Tex }", "texture: { ref: Nobody }",
         "mainData.yaml:30: field 'texture': no object is named 'Nobody'"},
        {"texture: { ref: Tex }", "texture: { ref: Holder }",
         "mainData.yaml:30: field 'texture': 'Holder' is a GameObject, not a Texture"},
        {"m_Script: { ref: FieldScriptAsset }", "m_Script: { ref: Holder }",
         "mainData.yaml:20: field 'm_Script': 'Holder' is a GameObject, not a MonoScript"},
        {"      m_Script: { ref: FieldScriptAsset }\n", "",
         "mainData.yaml:15: field 'm_Script': a script behaviour needs its script"},
        {"m_Name: FieldScript,", "m_Name: FieldScript, m_Script: text,",
         "mainData.yaml:8: field 'm_Script': MonoScript has no such field"},
        {"m_ClassName: FieldScript,", "m_ClassName: Nowhere,",
         "mainData.yaml:8: field 'm_ClassName': no class 'VezudTests.Nowhere' in the assembly 'VezudTests.dll'"},
        {"m_ClassName: FieldScript, m_Namespace: VezudTests,", "m_ClassName: Nested, m_Namespace: VezudTests,",
         "field 'm_ClassName': the class 'VezudTests.Nested' derives from neither MonoBehaviour nor ScriptableObject"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        std::string text = kFieldScene;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        // A level0.yaml is written each time as well, so the failing build has a second
        // description besides the broken one.
        Describe("level0.yaml", "objects:\n  - class: GameObject\n");
        Describe("mainData.yaml", text);
        LogCapture capture;
        std::string error;
        EXPECT_FALSE(Build(&error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The message must reach the log as well as the error string; the capture is then taken so
        // the next case starts with an empty log.
        EXPECT_TRUE(capture.Contains(c.message));
        capture.Take();
        // A failed build must leave no output folder, so every case starts from the same clean
        // state.
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
}

// Nested script classes in a plain field, in an array, in arrays inside array elements and in a
// list; elements given as {} or with only some fields show which values come from the class.
const char* const kStyleSheet = R"(objects:
  - class: MonoScript
    id: 2
    name: StyleSheetScript
    fields: { m_Name: StyleSheet, m_ClassName: StyleSheet, m_Namespace: VezudTests, m_AssemblyName: VezudTests.dll }
  - class: MonoBehaviour
    id: 4
    name: Sheet
    fields:
      m_Script: { ref: StyleSheetScript }
      main: { name: big, margin: { right: 9 } }
      custom: [{ name: first }, { size: 6, margin: { left: 3 } }]
      nodes: [{ style: { name: x }, next: [{ style: { size: 2 } }, {}] }]
      listed: [{ tail: 8 }]
)";

// An asset of nested script classes, arrays and a list of them, arrays inside array elements too: each element takes
// the fields its description gives over its class's own values (margins 1, 2 and tail 5).
TEST_F(ScriptDataTest, NestedClassArraysTakeTheDescribedFieldsOverTheClassValues)
{
    std::string error;
    struct Case
    {
        const char* from;
        const char* to;
        const char* message;
    };
    // Error paths join nested field names with dots, as in nodes.next.style.size, and a scalar in
    // place of an element's map names the array field itself.
    const Case cases[] = {
        {"{ name: first }", "{ nme: first }", "mainData.yaml:12: field 'nme': StyleRecord has no such field"},
        {"{ name: first }", "3", "mainData.yaml:12: field 'custom': a map of the fields of StyleRecord is expected"},
        {"{ size: 2 }", "{ size: big }",
         "mainData.yaml:13: field 'nodes.next.style.size': the value has the wrong type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        std::string text = kStyleSheet;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        Describe("mainData.yaml", text);
        LogCapture capture;
        EXPECT_FALSE(Build(&error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(capture.Contains(c.message));
        capture.Take();
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }

    Describe("mainData.yaml", kStyleSheet);
    ASSERT_TRUE(Build(&error)) << error;
    MonoBehaviour* sheet = dynamic_cast<MonoBehaviour*>(Load("mainData", 4));
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetInstance(), nullptr);
    m_Loaded.push_back(sheet->GetScript()->GetInstanceID());
    // The four records before the bar come from main, the two elements of custom and the one
    // element of listed; after it come node x and its two next entries. Each record prints
    // name:size:left,right:tail followed by a last value. E.g. { size: 6, margin: { left: 3 } }
    // gives :6:3,2:5:0: an empty name, size 6, left 3, and the class's right 2 and tail 5.
    EXPECT_EQ(Describe(sheet),
              "big:0:1,9:5:0 first:0:1,2:5:0 :6:3,2:5:0 :0:1,2:8:0 | x:0:1,2:5:0 :2:1,2:5:0 :0:1,2:5:0");
}

TEST_F(ScriptDataTest, ScriptsNeedTheirAssembliesLoaded)
{
    // Only a MonoManager is described. The host's manager already exists, so Start checks these
    // names against it: VezudEditor.dll at index 1 is skipped and Missing.dll fails.
    Describe("mainData.yaml", "objects:\n  - class: MonoManager\n    id: 6\n    fields:\n"
                              "      m_AssemblyNames: [VezudEngine.dll, VezudEditor.dll, Missing.dll]\n");
    LogCapture capture;
    std::string error;
    EXPECT_FALSE(Build(&error));
    EXPECT_NE(error.find("mainData.yaml:5: field 'm_AssemblyNames': the scripts cannot be built: the assembly "
                         "'Missing.dll' is not in"),
              std::string::npos)
        << error;
    capture.Take();
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

// The host's manager loads the game's script assembly too, so the game's content can be built here.
void LoadTheGameAssembly()
{
    // Appends the game assembly to the host manager's names and reloads. A zero result is
    // required, and the reload's log is discarded.
    MonoManager& manager = GetMonoManager();
    std::vector<std::string> names = manager.GetAssemblyNames();
    names.push_back("Assembly-CSharp.dll");
    manager.SetAssemblyNames(names);
    LogCapture reload;
    EXPECT_EQ(manager.ReloadAssembly(manager.BuildAssemblyMask()), 0);
    reload.Take();
}

std::vector<std::string> FirstLines(LogCapture& log, const char* prefix)
{
    std::vector<std::string> lines;
    // Keeps only the first line of each entry that starts with prefix, in log order, and then
    // drains the capture; e.g. an entry of "Boot: scripts running" plus a stack gives just "Boot:
    // scripts running".
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.text.rfind(prefix, 0) == 0)
            lines.push_back(entry.text.substr(0, entry.text.find('\n')));
    log.Take();
    return lines;
}

// The game's own content, built as the normal build builds it: the boot scene of mainData, woken, and its BootLog
// script behaviour.
MonoBehaviour* LoadTheBootScene(ScriptDataTest& test)
{
    LoadTheGameAssembly();
    std::string error;
    {
        LogCapture build;
        // Builds the real content folder, with generated content taken from the build's generated
        // folder, into the fixture's output folder.
        SetGeneratedContentFolder(VEZUD_GENERATED_CONTENT_DIR);
        EXPECT_TRUE(BuildDataFolder(VEZUD_CONTENT_FOLDER, test.Out(), &error)) << error;
        build.Take();
    }
    // A null result here makes the caller's assertion fail.
    Vezud::GameObject* world = dynamic_cast<Vezud::GameObject*>(test.Load("mainData", 20));
    if (world == nullptr)
        return nullptr;
    EXPECT_TRUE(world->IsActive());
    MonoBehaviour* boot = nullptr;
    for (int i = 0; i < world->GetComponentCount(); ++i)
    {
        // Components go to the front of m_Loaded, so they are destroyed before the game object and
        // their scripts.
        test.m_Loaded.insert(test.m_Loaded.begin(), world->GetComponentPtrAtIndex(i)->GetInstanceID());
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(world->GetComponentPtrAtIndex(i)))
            if (behaviour->GetScript() != nullptr && behaviour->GetScript()->GetScriptClassName() == "BootLog")
                boot = behaviour;
    }
    // Each behaviour's script goes to the back, after the components that use it.
    for (int i = 0; i < world->GetComponentCount(); ++i)
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(world->GetComponentPtrAtIndex(i)))
            test.m_Loaded.push_back(behaviour->GetScript()->GetInstanceID());
    return boot;
}

TEST_F(ScriptDataTest, BootSceneScriptWakesAndRuns)
{
    // The capture starts before loading, so it also holds what the scene logs while waking.
    LogCapture log;
    MonoBehaviour* boot = LoadTheBootScene(*this);
    ASSERT_NE(boot, nullptr);
    EXPECT_TRUE(boot->IsAwake());

    // After four updates the log must hold exactly these two Boot lines, in this order.
    for (int frame = 0; frame < 4; ++frame)
        BehaviourManagerInstance().Update();
    EXPECT_EQ(FirstLines(log, "Boot:"), (std::vector<std::string>{"Boot: scripts running", "Boot: 3 frames updated"}));
}

// A script calls every member of the object, component and game-object API on the built boot scene.
TEST_F(ScriptDataTest, ObjectProbeCallsEveryMemberOnTheBootScene)
{
    LoadTheGameAssembly();
    std::string error;
    {
        LogCapture build;
        SetGeneratedContentFolder(VEZUD_GENERATED_CONTENT_DIR);
        EXPECT_TRUE(BuildDataFolder(VEZUD_CONTENT_FOLDER, Out(), &error)) << error;
        build.Take();
    }
    // The Collectable tag is registered in the first user slot before the scene loads.
    RegisterTag(kFirstUserTag, "Collectable");
    LogCapture log;
    Vezud::GameObject* world = dynamic_cast<Vezud::GameObject*>(Load("mainData", 20));
    ASSERT_NE(world, nullptr);
    // Path IDs 22 and 24 are loaded too; the probe reports how many calls it made.
    for (SInt32 pathID : {22, 24})
        Load("mainData", pathID);
    void* arguments[] = {GetOrCreateScriptingWrapper(world)};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("SceneObjectProbe", "Run", arguments), "66 calls");
    // The messages that require a receiver found none; the animation calls and the unknown class are reported.
    EXPECT_TRUE(log.Contains("does not have receiver for function Missing!"));
    EXPECT_TRUE(log.Contains("gameObject.StopAnimation(); is not supported anymore."));
    log.Take();
}

// A probe script calls every member of the player, logging, input, keyboard and support classes on the running
// boot scene, with its BootLog behaviour.
TEST_F(ScriptDataTest, AProbeCallsTheScriptApiOnTheBootScene)
{
    // A 320 by 480 screen and a delayed-call manager owned by the test are set up before the scene
    // loads.
    ScreenManager::Create();
    ScreenManagerInstance().SetWidthAndHeight(320, 480);
    DelayedCallManager* calls = ProduceObject<DelayedCallManager>();
    ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, calls);
    LogCapture log;
    MonoBehaviour* boot = LoadTheBootScene(*this);
    ASSERT_NE(boot, nullptr);
    BehaviourManagerInstance().Update();
    // After one update, a text asset is made and put first in m_Loaded, so it is destroyed before
    // the scene.
    TextAsset* text = ProduceObject<TextAsset>();
    text->SetScript("probe text", false);
    m_Loaded.insert(m_Loaded.begin(), text->GetInstanceID());
    // What loading and the update printed is drained, so only the probe's output is checked below.
    log.Take();

    // The count is taken before the probe, so invokes that it schedules and then cancels show up
    // as no growth.
    const size_t callsBefore = calls->GetCallCount();
    void* arguments[2] = {GetOrCreateScriptingWrapper(boot), GetOrCreateScriptingWrapper(text)};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("BootSceneProbe", "CallEveryMember", arguments), "");
    EXPECT_TRUE(log.Contains("probe error"));
    const std::string printed = log.Take();
    for (const char* line :
         {"probe log", "Null", "probe warning", "External Call: probe();",
          "External Call: probe(0.5,\"text\",(Array.of(1, 2)));", "probe writer probe console line\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    // The probe's invokes are cancelled and its coroutine is stopped.
    EXPECT_LE(calls->GetCallCount(), callsBefore);
    DestroyKeyboardDelegate();
    // Loaded objects are destroyed while the delayed-call manager is still registered; only then
    // is it unregistered and destroyed.
    TearDownLoaded();
    ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, nullptr);
    Object::DestroyLocked(calls);
}

// A probe script calls every member of Transform, Time, Random, Gizmos and the keyboard classes on the built boot
// scene's World and its children.
TEST_F(ScriptDataTest, AProbeCallsTheMotionApiOnTheBootScene)
{
    LoadTheGameAssembly();
    std::string error;
    {
        LogCapture build;
        SetGeneratedContentFolder(VEZUD_GENERATED_CONTENT_DIR);
        EXPECT_TRUE(BuildDataFolder(VEZUD_CONTENT_FOLDER, Out(), &error)) << error;
        build.Take();
    }
    // A TimeManager on the stack, reset to defaults, stands in for the registered one; the
    // previous one is restored at the end.
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    time.ResetToDefaults();
    GameManager* previous = ManagerContext::Instance().GetManager(ManagerContext::kTimeManager);
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, &time);
    LogCapture log;
    Vezud::GameObject* world = dynamic_cast<Vezud::GameObject*>(Load("mainData", 20));
    ASSERT_NE(world, nullptr);
    for (SInt32 pathID : {22, 24})
        Load("mainData", pathID);
    // Player is found by name among the World transform's children, and its position is kept for
    // comparison after the probe.
    Transform* player = world->QueryComponent<Transform>()->Find("Player");
    ASSERT_NE(player, nullptr);
    const Vector3f position = player->GetPosition();

    void* arguments[] = {GetOrCreateScriptingWrapper(world->QueryComponent<Transform>())};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("BootSceneMotionProbe", "CallEveryMember", arguments), "");
    // The range message shows that an out-of-range time scale was rejected; afterwards the scale
    // is 1 and the player has not moved.
    EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0.01 and 100."));
    log.Take();
    EXPECT_EQ(player->GetPosition(), position);
    EXPECT_EQ(time.GetTimeScale(), 1.0F);
    DestroyKeyboardDelegate();
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, previous);
}

// The way the player starts on the built data folder: the global managers (the scripting manager among them,
// loading the assemblies of the data folder), then the main data's scene integrated and updated.
TEST_F(ScriptDataTest, BuiltDataFolderStartsLikeThePlayer)
{
    LoadTheGameAssembly();
    // The output Data folder sits in the temporary folder, which becomes the application bundle
    // path below.
    std::string data = (m_Folder / "Data").string();
    std::string error;
    {
        LogCapture build;
        SetGeneratedContentFolder(VEZUD_GENERATED_CONTENT_DIR);
        ASSERT_TRUE(BuildDataFolder(VEZUD_CONTENT_FOLDER, data, &error)) << error;
        build.Take();
    }
    // Only the engine and game assemblies are copied, yet VezudEditor.dll stays listed at index 1,
    // the index that is never loaded.
    std::filesystem::create_directories(data + "/Managed");
    for (const char* name : {"VezudEngine.dll", "Assembly-CSharp.dll"})
        std::filesystem::copy_file(MonoTestHost::DataFolder() + "/Managed/" + name, data + "/Managed/" + name);
    std::string bundle = GetApplicationBundlePath();
    SetApplicationBundlePath(m_Folder.string());
    ManagerContext::Instance().InitializeClassIDs();
    // The player has no scripting manager before the main data's: the host's steps aside for the test.
    const std::string hostFolder = GetMonoManager().GetDataFolder();
    const std::vector<std::string> hostNames = GetMonoManager().GetAssemblyNames();
    // The host's folder and names are saved before its manager is destroyed, so a new host manager
    // can be built from them at the end.
    Object::DestroyLocked(&GetMonoManager());

    // The files of the folder name each other by file name: they are read from inside it.
    std::filesystem::path workingFolder = std::filesystem::current_path();
    std::filesystem::current_path(data);
    m_Reader = std::make_unique<PathNamePersistentManager>();
    // References to the built-in resources are remapped to the folder's own resources file.
    m_Reader->SetPathRemap(kBuiltinResourcesPath, data + "/vezud default resources");
    SetPersistentManagerInstance(m_Reader.get());
    std::string mainData = "mainData";
    LogCapture log;
    // An empty result is required from each step.
    ASSERT_EQ(PreloadGlobalManagers(mainData.c_str()), "");
    ASSERT_EQ(PlayerLoadGlobalManagers(mainData.c_str()), "");
    MonoManager* loaded = GetMonoManagerIfExists();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, ManagerAtIndex(ManagerContext::kMonoManager));
    EXPECT_EQ(loaded->GetAssemblyNames(),
              (std::vector<std::string>{"VezudEngine.dll", "VezudEditor.dll", "Assembly-CSharp.dll"}));
    EXPECT_EQ(loaded->GetDataFolder(), data);
    // Index 2 is the game assembly's position in the expected names.
    EXPECT_NE(loaded->GetLoadedImage(2), nullptr);
    EXPECT_EQ(loaded->GetScriptCount(), 12u);

    std::vector<SInt32> pathIDs;
    std::vector<SInt32> instanceIDs;
    // The path and instance IDs filled here join m_Loaded at the end, so the whole file is
    // destroyed.
    ASSERT_EQ(m_Reader->LoadWholeFileThreaded(mainData, pathIDs, instanceIDs, -1, false, nullptr), 0);
    IntegrateMainDataLevel(mainData.c_str(), {});
    for (int frame = 0; frame < 4; ++frame)
        BehaviourManagerInstance().Update();
    EXPECT_EQ(FirstLines(log, "Boot:"), (std::vector<std::string>{"Boot: scripts running", "Boot: 3 frames updated"}));
    // The boot scene's camera joined the render manager of the main data, and it culls in the level's scene.
    RenderManager* renderManager = GetRenderManagerPtr();
    ASSERT_NE(renderManager, nullptr);
    // Exactly one onscreen camera must come from the integrated level; rendering must leave it as
    // the current camera.
    ASSERT_EQ(renderManager->GetOnscreenCameras().size(), 1u);
    Camera* camera = renderManager->GetOnscreenCameras()[0].Get();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetName(), "Main Camera");
    EXPECT_EQ(camera->GetClearFlags(), Camera::kSolidColor);
    EXPECT_EQ(FindMainCamera(), camera);
    ASSERT_NE(GetCullingScene(), nullptr);
    renderManager->RenderOnscreenCameras();
    EXPECT_EQ(renderManager->GetCurrentCamera(), camera);
    // The script mapper finds the shader of the built-in resources.
    ASSERT_NE(GetScriptMapperOrNull(), nullptr);
    ASSERT_NE(GetScriptMapperOrNull()->FindShader("Diffuse"), nullptr);

    // Everything of the data folder goes, the scene's renderers before the culling scene; the host's manager is
    // the process's manager again.
    for (SInt32 id : instanceIDs)
        m_Loaded.push_back(id);
    // Every global manager is recorded too, so after teardown no scripting manager exists until
    // the host's is rebuilt.
    for (int index = 0; index < ManagerContext::kManagerCount; ++index)
        if (GameManager* manager = ManagerAtIndex(index))
            m_Loaded.push_back(manager->GetInstanceID());
    TearDownLoaded();
    EXPECT_EQ(GetMonoManagerIfExists(), nullptr);
    // The rebuilt manager takes the saved folder and names, and then OnAfterLoad(0) is called on
    // it.
    MonoManager* host = ProduceObject<MonoManager>();
    host->SetDataFolder(hostFolder);
    host->SetAssemblyNames(hostNames);
    host->OnAfterLoad(0);
    // The bundle path and working folder are restored last, after everything that was read from
    // the data folder is gone.
    SetApplicationBundlePath(bundle);
    std::filesystem::current_path(workingFolder);
}
} // namespace

// The game skin built into the built-in resources: every style's images resolved by reference, and a style read
// from the data with its engine record filled.
TEST_F(ScriptDataTest, GameSkinLoadsWithItsImagesAndStyleRecords)
{
    LoadTheGameAssembly();
    std::string error;
    {
        LogCapture build;
        SetGeneratedContentFolder(VEZUD_GENERATED_CONTENT_DIR);
        ASSERT_TRUE(BuildDataFolder(VEZUD_CONTENT_FOLDER, Out(), &error)) << error;
        build.Take();
    }
    // Path ID 11000 of the built-in resources file is loaded as the skin behaviour.
    MonoBehaviour* skin = dynamic_cast<MonoBehaviour*>(Load("vezud default resources", 11000));
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->GetInstance(), nullptr);
    m_Loaded.push_back(skin->GetScript()->GetInstanceID());
    void* arguments[1] = {skin->GetInstance()};
    const std::string images = MonoTestHost::CallTestMethodForString("GUISkinProbe", "Images", arguments);
    for (const char* expected :
         {"box:normal=box ", "button:active=button active ", "button:onHover=button on hover ",
          "toggle:onActive=toggle on active ", "textfield:focused=textfield on ", "window:onNormal=window on ",
          "horizontalsliderthumb:hover=slidert humb hover ", "verticalscrollbarthumb:normal=vertical scrollbar thumb "})
        EXPECT_NE(images.find(expected), std::string::npos) << expected << " in " << images;
    // Exactly 47 images are listed; the samples above check names resolved by reference, e.g. the
    // button's active image is the texture named "button active".
    EXPECT_EQ(std::count(images.begin(), images.end(), '='), 47) << images;

    MonoObject* pointer = MonoTestHost::CallTestMethod("GUISkinProbe", "ButtonRecord", arguments);
    ASSERT_NE(pointer, nullptr);
    // ButtonRecord returns a boxed 64-bit value holding the address of the button's engine
    // GUIStyle, which is unboxed and cast back to read the filled record.
    const GUIStyle* button = reinterpret_cast<const GUIStyle*>(*static_cast<SInt64*>(mono_object_unbox(pointer)));
    ASSERT_NE(button, nullptr);
    const Texture* active = button->m_Active.background;
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetName(), "button active");
    EXPECT_EQ(button->m_Border.left, 3);
    EXPECT_EQ(button->m_Padding.left, 6);
    EXPECT_EQ(button->m_Margin.bottom, 4);
    EXPECT_EQ(button->m_Alignment, 4);
    EXPECT_TRUE(button->m_Normal.textColor.r == 1.0F);
}
