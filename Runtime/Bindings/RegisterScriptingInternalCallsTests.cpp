// The self-test of the internal-call registration: the calls the engine assembly declares and the calls the
// bindings register agree by name, and each managed class stays within its number of calls in the table below.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// One row of the table: a fully qualified managed class name and the upper bound on the internal
// calls registered under that class.
struct ClassCalls
{
    // Compared exactly and case-sensitively with the class part of each registered name.
    const char* name;
    int calls;
};

// Every managed class of the engine API that has internal calls, with its number of calls (constructors
// included). A class may register fewer while its bindings are being written, never more.
constexpr ClassCalls kEngineClasses[] = {
    {"VezudEngine.Animation", 16},
    {"VezudEngine.AnimationClip", 3},
    {"VezudEngine.AnimationCurve", 16},
    {"VezudEngine.AnimationEvent", 4},
    {"VezudEngine.AnimationState", 14},
    {"VezudEngine.Application", 45},
    {"VezudEngine.AssetBundle", 2},
    {"VezudEngine.AssetBundleCreateRequest", 1},
    {"VezudEngine.AsyncOperation", 1},
    {"VezudEngine.AudioClip", 9},
    {"VezudEngine.AudioSource", 13},
    {"VezudEngine.Behaviour", 2},
    {"VezudEngine.BoxCollider", 4},
    {"VezudEngine.Camera", 35},
    {"VezudEngine.CapsuleCollider", 8},
    {"VezudEngine.CharacterController", 3},
    {"VezudEngine.Collider", 10},
    {"VezudEngine.Component", 18},
    {"VezudEngine.Coroutine", 1},
    {"VezudEngine.Debug", 2},
    {"VezudEngine.GameObject", 42},
    {"VezudEngine.Gizmos", 6},
    {"VezudEngine.GL", 12},
    {"VezudEngine.Graphics", 5},
    {"VezudEngine.GUI", 9},
    {"VezudEngine.GUIClip", 13},
    {"VezudEngine.GUIElement", 1},
    {"VezudEngine.GUISettings", 1},
    {"VezudEngine.GUIStyle", 15},
    {"VezudEngine.GUIText", 2},
    {"VezudEngine.GUITexture", 6},
    {"VezudEngine.GUIUtility", 16},
    {"VezudEngine.IDList", 3},
    {"VezudEngine.Input", 16},
    {"VezudEngine.iPhoneKeyboard", 1},
    {"VezudEngine.iPhoneSettings", 1},
    {"VezudEngine.Joint", 4},
    {"VezudEngine.LayerMask", 1},
    {"VezudEngine.Light", 2},
    {"VezudEngine.Material", 16},
    {"VezudEngine.Mathf", 1},
    {"VezudEngine.Matrix4x4", 3},
    {"VezudEngine.Mesh", 34},
    {"VezudEngine.MeshCollider", 6},
    {"VezudEngine.MeshFilter", 4},
    {"VezudEngine.MonoBehaviour", 9},
    {"VezudEngine.Object", 13},
    {"VezudEngine.ParticleEmitter", 12},
    {"VezudEngine.PhysicMaterial", 3},
    {"VezudEngine.Physics", 4},
    {"VezudEngine.PlayerPrefs", 8},
    {"VezudEngine.Projector", 2},
    {"VezudEngine.QualitySettings", 3},
    {"VezudEngine.Quaternion", 8},
    {"VezudEngine.Random", 5},
    {"VezudEngine.RaycastHit", 1},
    {"VezudEngine.Renderer", 11},
    {"VezudEngine.RenderTexture", 14},
    {"VezudEngine.Resources", 4},
    {"VezudEngine.Rigidbody", 26},
    {"VezudEngine.Screen", 5},
    {"VezudEngine.ScriptableObject", 1},
    {"VezudEngine.Shader", 1},
    {"VezudEngine.SkinnedMeshRenderer", 3},
    {"VezudEngine.SocialPlatforms.GameCenter.GameCenterPlatform", 17},
    {"VezudEngine.SocialPlatforms.GameCenter.GcLeaderboard", 4},
    {"VezudEngine.SphereCollider", 4},
    {"VezudEngine.SpringJoint", 3},
    {"VezudEngine.SystemInfo", 5},
    {"VezudEngine.TextAsset", 1},
    {"VezudEngine.Texture", 6},
    {"VezudEngine.Texture2D", 9},
    {"VezudEngine.Time", 8},
    {"VezudEngine.TouchScreenKeyboard", 12},
    {"VezudEngine.Transform", 31},
    {"VezudEngine.VezudLogWriter", 1},
    {"VezudEngine.Vector3", 2},
    {"VezudEngine.WebCamTexture", 3},
    {"VezudEngine.WWW", 10},
};

// Classes whose bindings are complete: they register exactly their number of calls. One line per class, in
// alphabetical order; add a class here when its last call lands.
// clang-format off
const char* const kCompleteClasses[] = {
    "VezudEngine.Animation",
    "VezudEngine.AnimationClip",
    "VezudEngine.AnimationCurve",
    "VezudEngine.AnimationEvent",
    "VezudEngine.AnimationState",
    "VezudEngine.Application",
    "VezudEngine.AssetBundle",
    "VezudEngine.AssetBundleCreateRequest",
    "VezudEngine.AsyncOperation",
    "VezudEngine.AudioClip",
    "VezudEngine.AudioSource",
    "VezudEngine.Behaviour",
    "VezudEngine.BoxCollider",
    "VezudEngine.Camera",
    "VezudEngine.CapsuleCollider",
    "VezudEngine.CharacterController",
    "VezudEngine.Collider",
    "VezudEngine.Component",
    "VezudEngine.Coroutine",
    "VezudEngine.Debug",
    "VezudEngine.GameObject",
    "VezudEngine.Gizmos",
    "VezudEngine.GL",
    "VezudEngine.Graphics",
    "VezudEngine.GUI",
    "VezudEngine.GUIClip",
    "VezudEngine.GUIElement",
    "VezudEngine.GUISettings",
    "VezudEngine.GUIStyle",
    "VezudEngine.GUIText",
    "VezudEngine.GUITexture",
    "VezudEngine.GUIUtility",
    "VezudEngine.IDList",
    "VezudEngine.Input",
    "VezudEngine.iPhoneKeyboard",
    "VezudEngine.iPhoneSettings",
    "VezudEngine.Joint",
    "VezudEngine.LayerMask",
    "VezudEngine.Light",
    "VezudEngine.Material",
    "VezudEngine.Mathf",
    "VezudEngine.Matrix4x4",
    "VezudEngine.Mesh",
    "VezudEngine.MeshCollider",
    "VezudEngine.MeshFilter",
    "VezudEngine.MonoBehaviour",
    "VezudEngine.Object",
    "VezudEngine.ParticleEmitter",
    "VezudEngine.PhysicMaterial",
    "VezudEngine.Physics",
    "VezudEngine.PlayerPrefs",
    "VezudEngine.Projector",
    "VezudEngine.QualitySettings",
    "VezudEngine.Quaternion",
    "VezudEngine.Random",
    "VezudEngine.RaycastHit",
    "VezudEngine.Renderer",
    "VezudEngine.RenderTexture",
    "VezudEngine.Resources",
    "VezudEngine.Rigidbody",
    "VezudEngine.ScriptableObject",
    "VezudEngine.Screen",
    "VezudEngine.Shader",
    "VezudEngine.SkinnedMeshRenderer",
    "VezudEngine.SocialPlatforms.GameCenter.GameCenterPlatform",
    "VezudEngine.SocialPlatforms.GameCenter.GcLeaderboard",
    "VezudEngine.SphereCollider",
    "VezudEngine.SpringJoint",
    "VezudEngine.SystemInfo",
    "VezudEngine.TextAsset",
    "VezudEngine.Texture",
    "VezudEngine.Texture2D",
    "VezudEngine.Time",
    "VezudEngine.TouchScreenKeyboard",
    "VezudEngine.Transform",
    "VezudEngine.Vector3",
    "VezudEngine.VezudLogWriter",
    "VezudEngine.WebCamTexture",
    "VezudEngine.WWW",
};
// clang-format on

struct PendingClass
{
    // Must also appear in kEngineClasses, or the table test fails with an assertion.
    const char* name;
    // The exact count the class must register while it waits. It must be strictly below the
    // table's count, because at the full count the class would be complete.
    int registered;
    // Must not be empty; it is printed beside any count mismatch so the failure says what the
    // class is waiting for.
    const char* waitingFor;
};

// Classes complete but for calls that come with another subsystem: they register exactly this many.
const std::vector<PendingClass> kPendingClasses = {};

// One exempt call: a full name of the form Class::method and a reason, which the table test
// requires to be non-empty.
struct Addition
{
    const char* name;
    const char* reason;
};

// Internal calls of the project beyond the table; they count against no class.
constexpr Addition kProjectAdditions[] = {
    {"VezudEngine.BitStream::Serializeb", "a script's state serialization for its network view reaches the packer"},
    {"VezudEngine.BitStream::Serializei", "a script's state serialization for its network view reaches the packer"},
    {"VezudEngine.BitStream::Serializef", "a script's state serialization for its network view reaches the packer"},
    {"VezudEngine.BitStream::Serializev", "a script's state serialization for its network view reaches the packer"},
    {"VezudEngine.BitStream::Serializeq", "a script's state serialization for its network view reaches the packer"},
    {"VezudEngine.BitStream::Serializen", "a script's state serialization for its network view reaches the packer"},
    {"VezudEngine.BitStream::get_isReading", "whether the script's stream reads (the view receives)"},
    {"VezudEngine.BitStream::get_isWriting", "whether the script's stream writes (the view sends)"},
    {"VezudEngine.NetworkView::get_viewID", "a script reads its network view's ID"},
    {"VezudEngine.NetworkView::get_isMine", "a script asks whether this peer owns its network view"},
    {"VezudEngine.NetworkView::get_owner", "a script asks which player owns its network view"},
    {"VezudEngine.NetworkView::Internal_RPC", "a script sends an RPC by mode through its network view"},
    {"VezudEngine.NetworkView::Internal_RPCToPlayer", "a script sends an RPC to one player through its network view"},
    {"VezudEngine.ScriptableObject::CreateInstanceFromType",
     "ScriptableObject.CreateInstance(Type) makes the instance and its native side in one call"},
};

// Classes whose calls may use the raw registration form: short math, transform, time and random calls.
const char* const kRawFormClasses[] = {
    "VezudEngine.Mathf", "VezudEngine.Matrix4x4", "VezudEngine.Quaternion", "VezudEngine.Random",
    "VezudEngine.Time",  "VezudEngine.Transform", "VezudEngine.Vector3",
};

// Cuts a registered name at the first "::", so "VezudEngine.BitStream::Serializeb" gives
// "VezudEngine.BitStream". A name without "::" is returned whole, because find gives npos and
// substr then takes everything.
std::string ClassOf(const std::string& name)
{
    return name.substr(0, name.find("::"));
}

// A linear search of the table by exact name. It returns a pointer into the constexpr table, which
// lives for the whole program, or null when the class is not listed.
const ClassCalls* FindClass(const std::string& name)
{
    for (const ClassCalls& entry : kEngineClasses)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Matches the full call name, not the class. Only the listed calls are exempt, and every other
// call of BitStream, NetworkView or ScriptableObject still counts against its class.
bool IsAddition(const std::string& name)
{
    return std::any_of(std::begin(kProjectAdditions), std::end(kProjectAdditions),
                       [&](const Addition& addition) { return name == addition.name; });
}

// Asks the test host for the engine assembly's declared internal-call names as one
// newline-separated string, then splits it into a list.
std::vector<std::string> ManagedNames()
{
    std::vector<std::string> names;
    std::istringstream lines(MonoTestHost::CallTestMethodForString("InternalCallNames", "OfEngine"));
    // Empty lines are dropped, such as the one a trailing newline would leave, so they never count
    // as declared names.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            names.push_back(line);
    return names;
}

// Copies every name out of the registry in registration order. Duplicates are kept so the
// agreement test can count them.
std::vector<std::string> RegisteredNames()
{
    std::vector<std::string> names;
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
        names.push_back(call.name);
    return names;
}

// Checks that the hand-written tables agree with one another before any registration is compared
// against them.
TEST(EngineInternalCalls, TheTableHoldsEveryClassOnce)
{
    int total = 0;
    std::set<std::string> seen;
    for (const ClassCalls& entry : kEngineClasses)
    {
        // insert reports false for a name already seen, which flags a class listed twice.
        EXPECT_TRUE(seen.insert(entry.name).second) << entry.name;
        total += entry.calls;
    }
    // Both totals are hard-coded, so adding, removing or re-counting a row means editing these two
    // numbers along with it.
    EXPECT_EQ(seen.size(), 79u);
    EXPECT_EQ(total, 676);
    for (const char* name : kCompleteClasses)
        EXPECT_NE(FindClass(name), nullptr) << "complete class not in the table: " << name;
    for (const char* name : kRawFormClasses)
        EXPECT_NE(FindClass(name), nullptr) << "raw-form class not in the table: " << name;
    for (const PendingClass& pending : kPendingClasses)
    {
        const ClassCalls* entry = FindClass(pending.name);
        // ASSERT ends the test here, because the next lines dereference the entry.
        ASSERT_NE(entry, nullptr) << "pending class not in the table: " << pending.name;
        EXPECT_LT(pending.registered, entry->calls) << pending.name;
        // Comparing with an empty std::string rejects an empty reason. A null pointer would
        // instead fail when the string is constructed.
        EXPECT_NE(std::string(pending.waitingFor), "") << pending.name;
    }
    for (const Addition& addition : kProjectAdditions)
        EXPECT_NE(std::string(addition.reason), "") << addition.name;
}

// Both lists become multisets so that a name registered or declared twice shows up as a count
// other than 1, instead of being merged as a set would merge it.
TEST(EngineInternalCalls, DeclaredAndRegisteredNamesAgree)
{
    std::vector<std::string> managed = ManagedNames();
    std::vector<std::string> registered = RegisteredNames();
    // Stops when the host returns nothing. Otherwise every registered name would fail separately
    // as not declared.
    ASSERT_FALSE(managed.empty());
    std::multiset<std::string> managedSet(managed.begin(), managed.end());
    std::multiset<std::string> registeredSet(registered.begin(), registered.end());
    // A multiset visits a duplicated name once per copy, so a doubled registration is reported
    // twice.
    for (const std::string& name : registeredSet)
    {
        EXPECT_EQ(registeredSet.count(name), 1u) << "registered more than once: " << name;
        EXPECT_EQ(managedSet.count(name), 1u)
            << "registered, declared " << managedSet.count(name) << " times: " << name;
    }
    // Catches the reverse direction: a declared name that nothing registered.
    for (const std::string& name : managedSet)
        EXPECT_EQ(registeredSet.count(name), 1u) << "declared without a native side: " << name;
}

// Counts the registered calls of each class, skipping the exempt project additions. It then checks
// the upper bounds, the exact counts of complete classes and the exact counts of pending classes.
TEST(EngineInternalCalls, EachClassStaysWithinTheTableAndCompleteClassesMatchIt)
{
    std::map<std::string, int> perClass;
    for (const std::string& name : RegisteredNames())
    {
        if (IsAddition(name))
            continue;
        // A call whose class is not in the table fails and is skipped, so the remaining names are
        // still counted.
        if (FindClass(ClassOf(name)) == nullptr)
        {
            ADD_FAILURE() << "a call of a class outside the table, not listed as a project addition: " << name;
            continue;
        }
        // Here ClassOf runs twice on the same name; both calls give the same class.
        ++perClass[ClassOf(name)];
    }
    // operator[] inserts 0 for a class with no registered calls. Such a class passes its bound and
    // fails only if it is listed as complete or pending.
    for (const ClassCalls& entry : kEngineClasses)
        EXPECT_LE(perClass[entry.name], entry.calls) << entry.name;
    for (const char* name : kCompleteClasses)
    {
        // The null test covers a complete class missing from the table, which the table test
        // already reports.
        if (const ClassCalls* entry = FindClass(name))
        {
            EXPECT_EQ(perClass[name], entry->calls) << "complete class " << name;
        }
    }
    // A pending class must match its stated count exactly, neither more nor less.
    for (const PendingClass& pending : kPendingClasses)
        EXPECT_EQ(perClass[pending.name], pending.registered) << pending.name << ": " << pending.waitingFor;
}

// Every call registered in the raw form must belong to a class in kRawFormClasses. Calls in the
// non-raw form are allowed for any class.
TEST(EngineInternalCalls, OnlyShortCallClassesUseTheRawForm)
{
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
        if (call.raw)
        {
            // The class part is compared exactly, so "VezudEngine.Transform" matches while a
            // longer name that merely starts the same way does not.
            EXPECT_NE(std::find_if(std::begin(kRawFormClasses), std::end(kRawFormClasses),
                                   [&](const char* name) { return ClassOf(call.name) == name; }),
                      std::end(kRawFormClasses))
                << call.name;
        }
}
} // namespace
