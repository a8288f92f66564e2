/*
 * Tests for the Mono-backed manager, run against the one runtime the test host starts for the
 * process. They cover the start-up log, the common class table, the class-ID map, assembly and
 * method lookup, the assembly mask, pinned objects, native entry points, reloads, serialization
 * and the script registry. Most tests read the running manager through GetMonoManager and must
 * leave it loaded. Tests that swap assembly names, the bundle path or the context manager put the
 * old value back before they end, so later tests still see three loaded images and filled tables.
 */
#include "Runtime/Mono/MonoManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/File.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
TEST(MonoManager, StartsTheRootDomainAndLoadsTheAssemblies)
{
    // Each find checks only that a message appears somewhere in the start-up text, not its order.
    // The trailing newline in a pattern pins the exact path, so a longer path with the same prefix
    // does not match.
    const std::string& text = MonoTestHost::StartupText();
    std::string managed = MonoTestHost::DataFolder() + "/Managed";
    EXPECT_NE(text.find("-> registered mono modules 0x"), std::string::npos);
    EXPECT_NE(text.find("Mono path[0] = '" + managed + "'\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Begin MonoManager ReloadAssembly\n"), std::string::npos);
    EXPECT_NE(text.find("Loading " + managed + "/VezudEngine.dll into Vezud Child Domain\n"), std::string::npos);
    EXPECT_NE(text.find("Loading " + managed + "/VezudTests.dll into Vezud Child Domain\n"), std::string::npos);
    EXPECT_NE(text.find("- Completed reload, in "), std::string::npos);
    // Assemblies from the managed folder are the platform's; the class libraries come from the system.
    EXPECT_NE(text.find("Platform assembly: " + managed + "/VezudTests.dll (this message is harmless)\n"),
              std::string::npos)
        << text;
    // No missing class or method of the common table was reported.
    EXPECT_EQ(text.find("couldn't be found"), std::string::npos) << text;
    EXPECT_STREQ(mono_domain_get_friendly_name(mono_get_root_domain()), "Vezud Root Domain");

    MonoManager& manager = GetMonoManager();
    // The image list keeps one slot per assembly name instead of packing the loaded ones. Index 1
    // is null because the mask never loads it, which is why the test assembly sits at index 2.
    ASSERT_EQ(manager.GetLoadedImageCount(), 3);
    EXPECT_NE(manager.GetLoadedImage(0), nullptr);
    EXPECT_EQ(manager.GetLoadedImage(1), nullptr);
    EXPECT_EQ(manager.GetLoadedImage(2), MonoTestHost::TestImage());
    EXPECT_EQ(GetScriptingManager(), &manager);
    // A nonzero IDList handle shows the load ran all the way past building the common table.
    EXPECT_NE(manager.GetIDListHandle(), 0u);
}

TEST(MonoManager, FillsTheCommonClassTable)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    EXPECT_STREQ(mono_class_get_name(common.monoBehaviour), "MonoBehaviour");
    EXPECT_STREQ(mono_class_get_name(common.engineObject), "Object");
    EXPECT_STREQ(mono_class_get_namespace(common.engineObject), "VezudEngine");
    EXPECT_EQ(common.int32, mono_get_int32_class());
    EXPECT_EQ(common.string, mono_get_string_class());
    EXPECT_EQ(common.enumClass, mono_get_enum_class());
    // The array class is compared by pointer, so this holds only when the runtime returns the same
    // array class for the same element type and rank.
    EXPECT_EQ(common.floatSingleArray, mono_array_class_get(mono_get_single_class(), 1));
    // Two separate entries of the table must resolve to one class pointer.
    EXPECT_EQ(common.event, common.eventAgain);
    EXPECT_STREQ(mono_method_get_name(common.invokeMember), "InvokeMember");
    EXPECT_STREQ(mono_method_get_name(common.extractStringFromException), "ExtractStringFromExceptionInternal");
    EXPECT_STREQ(mono_method_get_name(common.callLogCallback), "CallLogCallback");
    EXPECT_STREQ(mono_class_get_name(common.raycastHit), "RaycastHit");
    EXPECT_STREQ(mono_class_get_name(common.www), "WWW");
    // Optional entries without a managed class stay null, and so does the unused one.
    EXPECT_EQ(common.unused36, nullptr);
    EXPECT_EQ(common.cullAllTerrains, nullptr);
    EXPECT_STREQ(mono_class_get_name(common.gameCenterPlatform), "GameCenterPlatform");
    EXPECT_STREQ(mono_class_get_name(common.gcScoreData), "GcScoreData");

    // Every entry that is not optional was found.
    const void* const* entries = reinterpret_cast<const void* const*>(&common);
    // Indices in this list may be null; all others must be set. For example, index 0 is checked
    // and index 14 is skipped. std::find does not need the list sorted.
    const int optional[] = {14, 15, 16, 35, 36, 37, 39, 40, 41, 46, 47, 48, 49, 50, 51, 64, 65,
                            66, 67, 68, 69, 74, 79, 80, 81, 82, 83, 86, 87, 89, 90, 91, 92, 93};
    for (int i = 0; i < 94; ++i)
        if (std::find(std::begin(optional), std::end(optional), i) == std::end(optional))
        {
            EXPECT_NE(entries[i], nullptr) << "entry " << i;
        }
}

TEST(MonoManager, MapsEveryClassToItsNearestManagedAncestor)
{
    MonoManager& manager = GetMonoManager();
    MonoClass* texture = manager.GetScriptingClassForClassID(MonoTestHost::kTextureClassID);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(mono_class_get_name(texture), "Texture");
    MonoClass* texture2D = manager.GetScriptingClassForClassID(MonoTestHost::kTexture2DClassID);
    ASSERT_NE(texture2D, nullptr);
    EXPECT_STREQ(mono_class_get_name(texture2D), "Texture2D");
    // The parent check shows the map follows the managed hierarchy, not just the class names.
    EXPECT_EQ(mono_class_get_parent(texture2D), texture);
    EXPECT_EQ(manager.GetScriptingClassForClassID(89), texture2D); // the cube map has no class of its own
    // A native class with no managed class of its own, such as this manager, falls back to the
    // engine's Object class.
    EXPECT_EQ(manager.GetScriptingClassForClassID(MonoManager::GetClassIDStatic()),
              manager.GetCommonClasses().engineObject);
    EXPECT_STREQ(mono_class_get_name(manager.GetScriptingClassForClassID(114)), "MonoBehaviour");
    // An ID with no registered class gives null rather than some ancestor.
    EXPECT_EQ(manager.GetScriptingClassForClassID(5000), nullptr);
    EXPECT_NE(GetScriptingVTableForClassID(MonoTestHost::kTextureClassID), nullptr);
    EXPECT_EQ(GetScriptingVTableForClassID(212), nullptr); // no class registered there
}

TEST(MonoManager, LooksUpClassesAndMethods)
{
    MonoManager& manager = GetMonoManager();
    // The path is relative to the data folder. IsSearchPath below works on the absolute Managed
    // folder.
    EXPECT_EQ(manager.GetAssemblyPath(2), "Managed/VezudTests.dll");
    EXPECT_EQ(manager.GetAssemblyIndexFromName("VezudTests.dll"), 2);
    EXPECT_EQ(manager.GetAssemblyIndexFromName("Other.dll"), -1);
    EXPECT_EQ(manager.GetAssemblyIndexFromImage(MonoTestHost::TestImage()), 2);
    EXPECT_TRUE(IsSearchPath(MonoTestHost::DataFolder() + "/Managed"));
    // Only the Managed subfolder is saved as a search path, not the data folder above it.
    EXPECT_FALSE(IsSearchPath(MonoTestHost::DataFolder()));

    MonoClass* probe = MonoTestHost::TestClass("ScriptProbe");
    EXPECT_EQ(manager.GetMonoClassInAnyImage("ScriptProbe", "VezudTests"), probe);
    EXPECT_EQ(manager.GetMonoClassFromAssembly("ScriptProbe", "VezudTests", "VezudTests.dll"), probe);
    // Not listed: found among the runtime's loaded assemblies by name.
    EXPECT_EQ(manager.GetMonoClassFromAssembly("String", "System", "mscorlib"), mono_get_string_class());
    // The class exists in the test assembly, but naming an assembly that has no loaded image gives
    // null rather than searching the other images.
    EXPECT_EQ(manager.GetMonoClassFromAssembly("ScriptProbe", "VezudTests", "VezudEditor.dll"), nullptr);
    EXPECT_EQ(MonoManager::FindClassInLoadedAssemblies("VezudTests", "ScriptProbe"), probe);
    EXPECT_NE(manager.FindEngineOrEditorMethod("StackTraceUtility", "PostprocessStacktrace"), nullptr);
    EXPECT_EQ(manager.FindEngineOrEditorMethod("StackTraceUtility", "Missing"), nullptr);

    LogCapture log;
    // Four failed lookups must produce exactly two log entries: the optional GetEngineClass call
    // and GetEngineMethodQuiet stay silent.
    EXPECT_EQ(manager.GetEngineClass("Terrain"), nullptr);
    EXPECT_EQ(manager.GetEngineClass("Terrain", true), nullptr);
    EXPECT_EQ(manager.GetEngineMethod("GUI", "NotAMethod"), nullptr);
    EXPECT_EQ(manager.GetEngineMethodQuiet("GUI", "NotAMethod"), nullptr);
    std::vector<LogCapture::Entry> entries = log.Entries();
    log.Take();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(
        entries[0].text.rfind("Mono Class Terrain couldn't be found! This might lead to random crashes later on!\n"
                              " \n(Filename: Runtime/Mono/MonoManager.cpp Line: ",
                              0),
        0u)
        << entries[0].text;
    EXPECT_EQ(entries[1].text.rfind("Mono Class GUI and method NotAMethod couldn't be found! This might lead to "
                                    "random crashes later on!\n",
                                    0),
              0u)
        << entries[1].text;
}

TEST(MonoManager, BuildsTheAssemblyMaskFromData)
{
    MonoManager& manager = GetMonoManager();
    std::vector<std::string> saved = manager.GetAssemblyNames();
    // Index 1 is never loaded even when its file exists; later indices only when their file exists;
    // names that leave the managed folder are refused.
    manager.SetAssemblyNames(
        {"Missing.dll", "VezudTests.dll", "VezudTests.dll", "Absent.dll", "../Managed/VezudTests.dll", "/etc/passwd"});
    std::vector<bool> mask = manager.BuildAssemblyMask();
    // The real names go back before any expectation runs, so a failing check cannot leave the fake
    // list in place for later tests.
    manager.SetAssemblyNames(saved);
    // Traced per name: index 0 is true even though Missing.dll is absent; index 1 is false even
    // though its file exists; index 2 is true because its file exists; index 3 is false because
    // the file is absent; indices 4 and 5 are false because they leave the managed folder.
    EXPECT_EQ(mask, (std::vector<bool>{true, false, true, false, false, false}));
}

TEST(MonoManager, NewPinnedScriptingObjectHoldsTheRecord)
{
    MonoManager& manager = GetMonoManager();
    // Only the record's address matters. The handle is released before the test returns, so the
    // object never outlives the stack slot it points to.
    int record = 0;
    UInt32 handle = manager.NewPinnedScriptingObject(&record, manager.GetCommonClasses().asyncOperation);
    ASSERT_NE(handle, 0u);
    // The target is read before release so the object can still be checked afterwards.
    MonoObject* object = mono_gchandle_get_target(handle);
    EXPECT_EQ(GetFirstFieldPointer(object), &record);
    MonoManager::ReleasePinnedScriptingObject(&handle);
    EXPECT_EQ(handle, 0u);
    // Release clears both the caller's handle word and the object's first field.
    EXPECT_EQ(GetFirstFieldPointer(object), nullptr);
}

TEST(MonoManager, RegistersTheInternalCallsAndTheNativeEntryPoints)
{
    // The engine's calls themselves are checked per class (RegisterScriptingInternalCallsTests.cpp).
    EXPECT_GT(GetRegisteredInternalCallCount(), 0);
    // These counts are fixed. Any change to the registered entry points or modules must update
    // them.
    EXPECT_EQ(GetNativeEntryPointCount(), 55);
    EXPECT_EQ(GetRegisteredMonoModules().size(), 10u);
    EXPECT_EQ(GetRegisteredMonoModules().front(), "Assembly-CSharp-firstpass");
    EXPECT_EQ(GetRegisteredMonoModules().back(), "mscorlib");

    // A later registration of a name replaces the address.
    void* first = LookupNativeEntryPoint("_deviceServicesGetBadgeCount");
    ASSERT_NE(first, nullptr);
    // Static storage keeps the address valid while it is registered. The original address is put
    // back at the end so later lookups see the real entry.
    static int other;
    RegisterNativeEntryPoint("_deviceServicesGetBadgeCount", &other);
    EXPECT_EQ(LookupNativeEntryPoint("_deviceServicesGetBadgeCount"), &other);
    RegisterNativeEntryPoint("_deviceServicesGetBadgeCount", first);
}

// Runs last in its own process under CTest; restores the loaded state for anything after it.
TEST(MonoManager, ReloadWithoutTheEngineAssemblyClearsEverything)
{
    MonoManager& manager = GetMonoManager();
    std::vector<std::string> saved = manager.GetAssemblyNames();
    manager.SetAssemblyNames({"Missing.dll", "VezudEditor.dll", "Absent.dll"});
    {
        LogCapture log;
        // Traced per name: Missing.dll at index 0 is always tried and fails with a log line;
        // VezudEditor.dll at index 1 is never tried; Absent.dll is skipped without a log line
        // because its file is missing. With no engine assembly, the result is 2.
        EXPECT_EQ(manager.ReloadAssembly(manager.BuildAssemblyMask()), 2);
        std::string text = log.Take();
        // In the player, a second reload is warned about but still carried out.
        EXPECT_NE(text.find("Reload Assembly may not be called multiple times in the player"), std::string::npos);
        EXPECT_NE(text.find("Loading script assembly \"Managed/Missing.dll\" failed!"), std::string::npos) << text;
        EXPECT_EQ(text.find("Absent.dll"), std::string::npos);
        EXPECT_EQ(text.find("into Vezud Child Domain"), std::string::npos);
    }
    const void* const* entries = reinterpret_cast<const void* const*>(&manager.GetCommonClasses());
    // Every entry is cleared after the failed reload, the required ones included, and so are the
    // class map and the published vtables.
    for (int i = 0; i < 94; ++i)
        EXPECT_EQ(entries[i], nullptr) << "entry " << i;
    EXPECT_EQ(manager.GetScriptingClassForClassID(MonoTestHost::kTextureClassID), nullptr);
    EXPECT_EQ(GetScriptingVTableForClassID(MonoTestHost::kTextureClassID), nullptr);

    manager.SetAssemblyNames(saved);
    LogCapture log;
    // Reloading with the saved names returns 0 and refills the tables for the tests that follow.
    EXPECT_EQ(manager.ReloadAssembly(manager.BuildAssemblyMask()), 0);
    log.Take();
    EXPECT_NE(manager.GetCommonClasses().engineObject, nullptr);
}
} // namespace

#include "Runtime/Mono/MonoScript.h"

namespace
{
TEST(MonoManager, SerializesItsScriptsAndAssemblyNamesAndLeavesTheRunningManagerInPlace)
{
    MonoScript* script = ProduceObject<MonoScript>();
    MonoManager* source = ProduceObject<MonoManager>();
    MonoManager* copy = ProduceObject<MonoManager>();
    // Managers made while one runs (read as data) do not replace it.
    EXPECT_NE(GetMonoManagerIfExists(), source);
    EXPECT_NE(GetMonoManagerIfExists(), copy);
    source->SetAssemblyNames({"VezudEngine.dll", "VezudEditor.dll", "Assembly-CSharp.dll"});
    source->RegisterScript(script);
    SerializeBuffer bytes;
    WriteObjectToBuffer(*source, bytes);
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, bytes.data(), bytes.size()));
    EXPECT_EQ(copy->GetAssemblyNames(), source->GetAssemblyNames());
    // A fresh MonoScript was never given a class name, so a lookup by the empty name finds it,
    // which shows the registry entry survived the round trip.
    EXPECT_EQ(copy->FindScriptByClassName(""), script);

    TypeTree tree;
    GenerateTypeTree(*copy, tree, 0);
    ASSERT_NE(tree.FindChildByPath("m_Scripts"), nullptr);
    // The registry is serialized as a set of instance IDs under its field name.
    EXPECT_EQ(tree.FindChildByPath("m_Scripts")->m_Type, "set");
    ASSERT_NE(tree.FindChildByPath("m_AssemblyNames"), nullptr);

    // The global manager of the context is the process's manager.
    MonoManager* running = GetMonoManagerIfExists();
    // A manager placed in the context takes precedence; clearing the slot falls back to the one
    // first made.
    ManagerContext::Instance().SetManager(ManagerContext::kMonoManager, copy);
    EXPECT_EQ(GetMonoManagerIfExists(), copy);
    EXPECT_EQ(GetScriptingManager(), copy);
    ManagerContext::Instance().SetManager(ManagerContext::kMonoManager, nullptr);
    EXPECT_EQ(GetMonoManagerIfExists(), running);
    Object::DestroyLocked(copy);
    Object::DestroyLocked(source);
    Object::DestroyLocked(script);
    // The running manager keeps its published tables.
    EXPECT_EQ(GetMonoManagerIfExists(), running);
    EXPECT_NE(GetScriptingVTableForClassID(MonoTestHost::kTextureClassID), nullptr);
}

// Runs in its own process under CTest; republishes the running manager's tables for anything after it.
TEST(MonoManager, ManagerReadFromDataLoadsFromThePlayersDataFolder)
{
    std::string bundle = GetApplicationBundlePath();
    SetApplicationBundlePath("/nonexistent-bundle");
    MonoManager* loaded = ProduceObject<MonoManager>();
    loaded->SetAssemblyNames({"VezudEngine.dll"});
    {
        LogCapture log;
        // The data folder is taken from the bundle path during the load. With a missing bundle the
        // engine assembly fails to load and is logged.
        loaded->OnAfterLoad(0);
        EXPECT_TRUE(log.Contains("Loading script assembly \"Managed/VezudEngine.dll\" failed!"));
        log.Take();
    }
    EXPECT_EQ(loaded->GetDataFolder(), "/nonexistent-bundle/Data");
    Object::DestroyLocked(loaded);
    SetApplicationBundlePath(bundle);
    // The failed load leaves the published vtables unfit for the running manager, so they are
    // rebuilt from the running manager's tables.
    GetMonoManager().RebuildClassTables();
    EXPECT_NE(GetScriptingVTableForClassID(MonoTestHost::kTextureClassID), nullptr);
}

TEST(ScriptRegistry, LookupsEraseScriptsThatAreGone)
{
    MonoManager& manager = GetMonoManager();
    MonoClass* probe = MonoTestHost::TestClass("ScriptProbe");
    // Run-time instance IDs count down: the later one comes first in the registry's order.
    MonoScript* kept = ProduceObject<MonoScript>();
    MonoScript* gone = ProduceObject<MonoScript>();
    // Only kept is given a class, so lookups by class can match nothing but kept.
    gone->Init("Gone", "VezudTests", "VezudTests.dll", nullptr);
    kept->Init("ScriptProbe", "VezudTests", "VezudTests.dll", probe);
    size_t before = manager.GetScriptCount();
    manager.RegisterScript(gone);
    manager.RegisterScript(kept);
    // The registry is a set of instance IDs, so registering kept twice adds it once and the count
    // rises by 2, not 3.
    manager.RegisterScript(kept);
    EXPECT_EQ(manager.GetScriptCount(), before + 2);

    // Destroying a script does not unregister it. The count stays at before + 2 until a lookup
    // walks past the dead entry.
    Object::DestroyLocked(gone);
    // The walk meets the destroyed script first, erases it and goes on.
    EXPECT_EQ(manager.FindScriptByClassName("ScriptProbe"), kept);
    // Worked: before + 2, minus the entry erased during the walk, gives before + 1.
    EXPECT_EQ(manager.GetScriptCount(), before + 1);
    EXPECT_EQ(manager.FindScriptByClass(probe), kept);
    EXPECT_EQ(manager.FindScript("ScriptProbe", "VezudTests", "VezudTests.dll"), kept);
    // All three parts must match, so a different namespace finds nothing.
    EXPECT_EQ(manager.FindScript("ScriptProbe", "Other", "VezudTests.dll"), nullptr);
    EXPECT_EQ(manager.FindScriptByClassName("Gone"), nullptr);
    Object::DestroyLocked(kept);
    // This lookup erases kept too, bringing the count back to where the test started.
    EXPECT_EQ(manager.FindScriptByClassName("ScriptProbe"), nullptr);
    EXPECT_EQ(manager.GetScriptCount(), before);
}
} // namespace
