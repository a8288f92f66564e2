/*
 * Drives scripted game objects through engine frames by hand. SetUp makes a fresh TimeManager and
 * DelayedCallManager, puts them into the ManagerContext and resets the managed CoroutineLog.
 * TearDown destroys every object the fixture made and then the managers. Frame runs the phases of
 * one frame in a fixed order, first passing the frame number and a step name to
 * CoroutineLog.SetStep before each phase. TakeLog, Call and CallForString reach static methods of
 * the test assembly through MonoTestHost.
 */
#include "Testing/MonoTestHost/ScriptFrameTest.h"

#include <thread>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/ScriptMessageQueue.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptedGameObject.h"

namespace
{
// The test scripts' way to post script messages as native code does.
void PostCall(MonoString* objectName, MonoString* methodName, MonoString* argument)
{
    // The converted strings are temporaries that live until VezudSendMessage returns.
    VezudSendMessage(ScriptingStringToCpp(objectName).c_str(), ScriptingStringToCpp(methodName).c_str(),
                     ScriptingStringToCpp(argument).c_str());
}

void PostFromThreadCall(MonoString* objectName, MonoString* methodName, MonoString* argument)
{
    const std::string object = ScriptingStringToCpp(objectName);
    const std::string method = ScriptingStringToCpp(methodName);
    const std::string text = ScriptingStringToCpp(argument);
    // The thread is joined at once, so the strings it captures by reference outlive it, and
    // VezudSendMessage has returned, from another thread, before this internal call does.
    std::thread poster([&] { VezudSendMessage(object.c_str(), method.c_str(), text.c_str()); });
    poster.join();
}
} // namespace

void ScriptFrameTest::SetUp()
{
    // SetUp runs for every test, but the internal calls are added only once per process.
    static bool registered = false;
    if (!registered)
    {
        mono_add_internal_call("VezudTests.Native::Post", reinterpret_cast<const void*>(&PostCall));
        mono_add_internal_call("VezudTests.Native::PostFromThread", reinterpret_cast<const void*>(&PostFromThreadCall));
        registered = true;
    }
    m_Time = ProduceObject<TimeManager>();
    m_Calls = ProduceObject<DelayedCallManager>();
    ASSERT_NE(m_Time, nullptr);
    ASSERT_NE(m_Calls, nullptr);
    m_Time->ResetToDefaults();
    m_Time->SetFrameStep(kFrameStep);
    // Registered so that engine code running during frames finds these managers.
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, m_Time);
    ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, m_Calls);
    // Anything logged during the test's own setup is stamped frame 0, step "setup".
    Call("CoroutineLog", "Reset");
    m_Frame = 0;
    Step("setup");
}

void ScriptFrameTest::TearDown()
{
    // Game objects are inserted at the front and scripts appended, so game objects go before the
    // scripts they use. Ids that no longer resolve are skipped.
    for (SInt32 id : m_Objects)
    {
        if (Object* object = InstanceIDToObject(id))
            DestroyObjectImmediate(object);
    }
    m_Objects.clear();
    // Each manager is taken out of the context before it is destroyed.
    ManagerContext::Instance().SetManager(ManagerContext::kDelayedCallManager, nullptr);
    Object::DestroyLocked(m_Calls);
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, nullptr);
    Object::DestroyLocked(m_Time);
    ReleaseFinalizedCoroutines();
}

MonoScript* ScriptFrameTest::Script(const char* className)
{
    MonoScript* script = ProduceObject<MonoScript>();
    script->Init(className, "VezudTests", "VezudTests.dll");
    // The id is kept so TearDown can destroy the script.
    script->Rebuild();
    m_Objects.push_back(script->GetInstanceID());
    return script;
}

Vezud::GameObject* ScriptFrameTest::MakeGameObject(const char* name, const std::vector<const char*>& classes,
                                                   bool active)
{
    Vezud::GameObject* gameObject = MakeTransformGameObject();
    gameObject->SetName(name);
    for (const char* className : classes)
        AddScriptBehaviour(*gameObject, Script(className));
    m_Objects.insert(m_Objects.begin(), gameObject->GetInstanceID());
    if (active)
        gameObject->Activate();
    return gameObject;
}

MonoBehaviour* ScriptFrameTest::ScriptOf(Vezud::GameObject* gameObject, int index)
{
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // index counts only script components: ScriptOf(gameObject, 1) is the second
        // MonoBehaviour. The result is null when there are fewer.
        if (gameObject->GetComponentClassIDAtIndex(i) == MonoBehaviour::GetClassIDStatic() && index-- == 0)
            return static_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
    }
    return nullptr;
}

void ScriptFrameTest::Step(const char* name)
{
    // SetStep receives a pointer to the int frame counter and a new managed string.
    void* arguments[] = {&m_Frame, String(name)};
    Call("CoroutineLog", "SetStep", arguments);
}

void ScriptFrameTest::Frame()
{
    m_Time->UpdateFrameTime();
    ++m_Frame;
    Step("start");
    m_Calls->RunDueCalls(DelayedCallManager::kRunStartupFrame);
    // Runs zero or more fixed steps, depending on how much time the frame step added, each
    // followed by the fixed-rate delayed calls.
    while (m_Time->AdvanceFixedStep())
    {
        Step("fixed");
        FixedBehaviourManagerInstance().Update();
        m_Calls->RunDueCalls(DelayedCallManager::kRunFixedFrameRate);
    }
    Step("update");
    BehaviourManagerInstance().Update();
    // Dynamic-rate delayed calls run twice per frame: after Update and again after LateUpdate.
    m_Calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
    Step("late");
    LateBehaviourManagerInstance().Update();
    m_Calls->RunDueCalls(DelayedCallManager::kRunDynamicFrameRate);
    Step("messages");
    DeliverQueuedScriptMessages();
    Step("end");
    m_Calls->RunDueCalls(DelayedCallManager::kEndOfFrame);
    // Finished coroutines are released only after the end-of-frame calls have run.
    ReleaseFinalizedCoroutines();
    Step("after");
}

void ScriptFrameTest::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

std::string ScriptFrameTest::TakeLog()
{
    return CallForString("CoroutineLog", "Take");
}

MonoObject* ScriptFrameTest::Call(const char* className, const char* methodName, void** arguments)
{
    return MonoTestHost::CallTestMethod(className, methodName, arguments);
}

std::string ScriptFrameTest::CallForString(const char* className, const char* methodName, void** arguments)
{
    return MonoTestHost::CallTestMethodForString(className, methodName, arguments);
}

MonoString* ScriptFrameTest::String(const char* text)
{
    // The string is made in the current domain.
    return mono_string_new(mono_domain_get(), text);
}
