/*
 * Tests how a MonoScript turns a class from the VezudTests test assembly into a script type and a
 * method cache. The fixture's Make sets the class, namespace and assembly, calls Rebuild and
 * records the script so TearDown destroys it. The tests then read cache slots, the script type and
 * captured log output. Fixed slots come first and message slots follow from
 * kScriptMessageSlotBase, which is why MessageSlot turns a message name into a slot. Other tests
 * cover rejected signatures, inherited and static methods, unusable classes, a serialization round
 * trip and creating a script straight from a class.
 */
#include "Runtime/Mono/MonoScript.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoManager.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
class ScriptClassTest : public testing::Test
{
protected:
    // Rebuild runs after Init so the cache and script type the tests read come from the named
    // class. Each script is recorded before it is returned, so TearDown still destroys it when a
    // later ASSERT ends the test early.
    MonoScript* Make(const char* className)
    {
        MonoScript* script = ProduceObject<MonoScript>();
        script->Init(className, "VezudTests", "VezudTests.dll");
        script->Rebuild();
        m_Scripts.push_back(script);
        return script;
    }
    void TearDown() override
    {
        for (MonoScript* script : m_Scripts)
            Object::DestroyLocked(script);
    }
    // Message slots sit after the fixed ones, so a message with ID 3 lands at
    // kScriptMessageSlotBase + 3. An unknown name gives a negative ID, which fails the expectation
    // but still returns a slot number.
    static int MessageSlot(const char* name)
    {
        int id = MessageHandlerInstance().MessageNameToID(name);
        EXPECT_GE(id, 0) << name;
        return kScriptMessageSlotBase + id;
    }
    // Gives null for an empty slot, so a test can compare an unfilled slot with nullptr and a
    // filled slot by method name.
    static const char* SlotName(const MonoScript* script, int slot)
    {
        MonoMethod* method = script->GetMethod(slot);
        return method != nullptr ? mono_method_get_name(method) : nullptr;
    }
    std::vector<MonoScript*> m_Scripts;
};

TEST_F(ScriptClassTest, CacheHasFixedSlotsThenOneSlotPerMessage)
{
    MonoScript* script = Make("PlainStart");
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    // The test expects twenty fixed slots plus one per registered message. The direct entry point
    // table must have the same length so that both tables are indexed by the same slot.
    EXPECT_EQ(script->GetMethodCache().size(), size_t(20 + MessageHandlerInstance().GetMessageCount()));
    EXPECT_EQ(script->GetDirectEntryPoints().size(), script->GetMethodCache().size());
    // A plain Start fills the plain and the coroutine slot.
    EXPECT_STREQ(SlotName(script, kStartSlot), "Start");
    EXPECT_STREQ(SlotName(script, kCoroutineStartSlot), "Start");
    EXPECT_NE(script->GetDirectEntryPoints()[kStartSlot], nullptr);
    // PlainStart declares no Update, so that slot stays empty.
    EXPECT_EQ(SlotName(script, kUpdateSlot), nullptr);
    EXPECT_EQ(GetScriptFullClassName(*script), "VezudTests.PlainStart");
}

TEST_F(ScriptClassTest, CoroutineStartFillsOnlyTheCoroutineSlotSilently)
{
    LogCapture log;
    MonoScript* script = Make("CoroutineStart");
    // A coroutine Start fills only the coroutine slot, and unlike a coroutine Update it logs
    // nothing, which the empty capture checks.
    EXPECT_EQ(SlotName(script, kStartSlot), nullptr);
    EXPECT_STREQ(SlotName(script, kCoroutineStartSlot), "Start");
    EXPECT_EQ(log.Take(), "");
}

TEST_F(ScriptClassTest, WrongFixedSignaturesAreReportedAndLeftOut)
{
    struct Case
    {
        const char* className;
        int slot;
        const char* message;
    };
    const Case cases[] = {
        {"CoroutineUpdate", kUpdateSlot, "Script error: Update() can not be a coroutine."},
        {"UpdateWithParameter", kUpdateSlot, "Script error: Update() can not take parameters."},
        {"RenderImageWrong", kRenderImageFilterSlot,
         "Script error: OnRenderImage.\nThe function parameters have to be of type: RenderTexture and "
         "RenderTexture.\nThe function will be ignored."},
        {"NetworkViewWrongSecond", kSerializeNetViewSlot,
         "Script error: OnSerializeNetworkView.\nThe function parameters have to be of type: BitStream and "
         "NetworkMessageInfo.\nThe function will be ignored."},
        {"NetworkViewWrongOnly", kSerializeNetViewSlot,
         "Script error: OnSerializeNetworkView.\nThe function parameters have to be of type: BitStream.\n"
         "The function will be ignored."},
        {"AudioFilterWrongChannels", kAudioFilterReadSlot,
         "Script error: OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and Int32.\n"
         "The function will be ignored."},
        {"AudioFilterOneParameter", kAudioFilterReadSlot,
         "Script error: OnAudioFilterRead.\nThe function must have exactly 2 parameters.\n"
         "The function will be ignored."},
    };
    // Each case gets its own capture, so only the messages from building that one class are
    // counted. Each rejected signature must log exactly one error and leave its slot empty.
    for (const Case& c : cases)
    {
        LogCapture log;
        MonoScript* script = Make(c.className);
        EXPECT_EQ(script->GetMethod(c.slot), nullptr) << c.className;
        std::vector<LogCapture::Entry> entries = log.Entries();
        EXPECT_TRUE(log.Contains(c.message)) << c.className << ": " << log.Text();
        // The ASSERT ends the test before entries[0] is read when nothing was logged.
        ASSERT_EQ(entries.size(), 1u) << c.className;
        EXPECT_EQ(entries[0].type, kLogTypeError);
    }
    struct Accepted
    {
        const char* className;
        int slot;
        const char* method;
    };
    const Accepted accepted[] = {{"RenderImageRight", kRenderImageFilterSlot, "OnRenderImage"},
                                 {"NetworkViewStream", kSerializeNetViewSlot, "OnSerializeNetworkView"},
                                 {"NetworkViewStreamAndInfo", kSerializeNetViewSlot, "OnSerializeNetworkView"},
                                 {"AudioFilterRight", kAudioFilterReadSlot, "OnAudioFilterRead"}};
    // OnSerializeNetworkView is accepted with one parameter and with two. Every accepted form must
    // build without any log output.
    for (const Accepted& c : accepted)
    {
        LogCapture log;
        EXPECT_STREQ(SlotName(Make(c.className), c.slot), c.method) << c.className;
        EXPECT_EQ(log.Take(), "") << c.className;
    }
}

TEST_F(ScriptClassTest, MessageParametersAreChecked)
{
    {
        // Each block has its own capture scope, so the errors of one class are checked apart from
        // those of the next.
        LogCapture log;
        MonoScript* script = Make("TwoParameterTrigger");
        EXPECT_EQ(script->GetMethod(MessageSlot("OnTriggerEnter")), nullptr);
        EXPECT_TRUE(log.Contains("Script error: OnTriggerEnter\nThe message must have 0 or 1 parameters.\n"
                                 "The message will be ignored."));
    }
    {
        LogCapture log;
        MonoScript* script = Make("PauseWithInt");
        EXPECT_EQ(script->GetMethod(MessageSlot("OnApplicationPause")), nullptr);
        // Only the start of the message is matched; the type name it lists is not checked.
        EXPECT_TRUE(log.Contains("Script error: OnApplicationPause\nThis message parameter has to be of type: "));
    }
    MonoScript* accepted = Make("PauseWithObject");
    EXPECT_STREQ(SlotName(accepted, MessageSlot("OnApplicationPause")), "OnApplicationPause");
    EXPECT_STREQ(SlotName(accepted, MessageSlot("OnApplicationFocus")), "OnApplicationFocus");
    EXPECT_STREQ(SlotName(accepted, MessageSlot("OnLevelWasLoaded")), "OnLevelWasLoaded");
    EXPECT_STREQ(SlotName(accepted, MessageSlot("OnJointBreak")), "OnJointBreak");

    // This capture covers the whole TriggerMessages build, so both rejections below must appear in
    // the same log while the accepted messages fill their slots.
    LogCapture log;
    MonoScript* triggers = Make("TriggerMessages");
    // Collider and its base Component accept a collider message; Camera does not.
    EXPECT_STREQ(SlotName(triggers, MessageSlot("OnTriggerEnter")), "OnTriggerEnter");
    EXPECT_STREQ(SlotName(triggers, MessageSlot("OnTriggerExit")), "OnTriggerExit");
    EXPECT_EQ(triggers->GetMethod(MessageSlot("OnTriggerStay")), nullptr);
    EXPECT_STREQ(SlotName(triggers, MessageSlot("OnCollisionExit")), "OnCollisionExit");
    EXPECT_EQ(triggers->GetMethod(MessageSlot("OnBecameVisible")), nullptr);
    EXPECT_TRUE(log.Contains("Script error: OnTriggerStay\nThis message parameter has to be of type: Collider\n"
                             "The message will be ignored."));
    EXPECT_TRUE(log.Contains("Script error: OnBecameVisible\nThe message may not have any parameters.\n"
                             "The message will be ignored."));
}

TEST_F(ScriptClassTest, DerivedMethodsHideBaseMethods)
{
    MonoScript* script = Make("DerivedUpdater");
    MonoMethod* update = script->GetMethod(kUpdateSlot);
    ASSERT_NE(update, nullptr);
    // Update resolves to the override in DerivedUpdater, while LateUpdate resolves to BaseUpdater.
    EXPECT_STREQ(mono_class_get_name(mono_method_get_class(update)), "DerivedUpdater");
    EXPECT_STREQ(mono_class_get_name(mono_method_get_class(script->GetMethod(kLateUpdateSlot))), "BaseUpdater");
    // Static methods never enter the name map.
    EXPECT_EQ(script->GetMethod(kFixedUpdateSlot), nullptr);
    EXPECT_EQ(FindMethodInScriptMap(script, "FixedUpdate"), nullptr);
    // FindMethod finds the static FixedUpdate only when its last argument is true. The suffix
    // search matches "ateUpdate" against a name such as LateUpdate.
    EXPECT_NE(FindMethod(script->GetClass(), "FixedUpdate", true), nullptr);
    EXPECT_EQ(FindMethod(script->GetClass(), "FixedUpdate", false), nullptr);
    EXPECT_NE(FindParameterlessMethod(script->GetClass(), "LateUpdate"), nullptr);
    EXPECT_NE(FindMethodEndingWith(script->GetClass(), "ateUpdate"), nullptr);
}

TEST_F(ScriptClassTest, UnusableClassesGetTheirTypeAndNoCache)
{
    struct Case
    {
        const char* className;
        int type;
    };
    const Case cases[] = {
        {"AbstractScript", kScriptTypeClassIsAbstract},
        {"NotAScript", kScriptTypeNothingDerived},
        {"NoSuchClass", kScriptTypeClassNotFound},
    };
    for (const Case& c : cases)
    {
        // None of these classes can serve as a script, so each gets its own type code and an empty
        // cache instead of the fixed slots.
        MonoScript* script = Make(c.className);
        EXPECT_EQ(script->GetScriptType(), c.type) << c.className;
        EXPECT_TRUE(script->GetMethodCache().empty()) << c.className;
    }
    EXPECT_EQ(Make("AssetScript")->GetScriptType(), kScriptTypeScriptableObjectDerived);
}

TEST_F(ScriptClassTest, SerializedFieldsRoundTrip)
{
    MonoScript* script = Make("PlainStart");
    script->SetName("PlainStart");
    script->SetExecutionOrder(-5);
    SerializeBuffer buffer;
    WriteObjectToBuffer(*script, buffer);
    MonoScript* copy = ProduceObject<MonoScript>();
    // The copy is recorded before the ASSERT so that TearDown destroys it even if reading fails.
    m_Scripts.push_back(copy);
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, buffer.data(), buffer.size()));
    // After OnAfterLoad the copy must resolve to the same MonoClass as the original, so the stored
    // names are enough to find the class again.
    copy->OnAfterLoad(0);
    EXPECT_EQ(copy->GetName(), "PlainStart");
    EXPECT_EQ(copy->GetExecutionOrder(), -5);
    EXPECT_EQ(copy->GetScriptClassName(), "PlainStart");
    EXPECT_EQ(copy->GetNameSpace(), "VezudTests");
    EXPECT_EQ(copy->GetAssemblyName(), "VezudTests.dll");
    EXPECT_EQ(copy->GetClass(), script->GetClass());
}

TEST_F(ScriptClassTest, CreatedScriptNamesTheClassAndItsAssembly)
{
    MonoScript* script = CreateMonoScriptForClass(MonoTestHost::TestClass("PlainStart"));
    ASSERT_NE(script, nullptr);
    m_Scripts.push_back(script);
    EXPECT_EQ(script->GetScriptClassName(), "PlainStart");
    EXPECT_EQ(script->GetNameSpace(), "VezudTests");
    // Only the prefix is checked, so any assembly name that starts with VezudTests passes.
    EXPECT_EQ(script->GetAssemblyName().rfind("VezudTests", 0), 0u) << script->GetAssemblyName();
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    // The created script must also be the one MonoManager returns for its class.
    EXPECT_EQ(GetMonoManager().FindScriptByClass(script->GetClass()), script);
}
} // namespace
