/*
 * Tests the coroutine runtime, Invoke and authorization waits by running test scripts inside a
 * script frame host. Each test builds game objects with test scripts, advances frames or named
 * steps, and compares the log the scripts wrote, whose entries read as a label, the frame number
 * and the step that ran them, such as "start@1:start". Native operations and downloads reach the
 * scripts through static fields set with SetStatic. Those fields must be cleared before a test
 * ends, so the wrappers they hold can be collected. Reference counts and GetLiveCoroutineCount are
 * checked around each scenario, to show that waits take and give back their holds.
 */
#include "Runtime/Mono/Coroutine.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GameCode/CallDelayedUntilDone.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Threads/AsyncOperation.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/MonoTestHost/ScriptFrameTest.h"
#include "Testing/ScopedSwitch.h"

namespace
{
// An operation whose completion the test sets by hand through m_Done. Its progress is only ever 0
// or 1.
class TestOperation : public AsyncOperation
{
public:
    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0F : 0.0F; }
    bool m_Done = false;
};

// A managed AsyncOperation that owns one reference of the operation.
MonoObject* WrapOperation(AsyncOperation* operation)
{
    // mono_object_new runs no constructor, so the wrapper's native pointer is written directly
    // into its first field.
    MonoObject* wrapper = mono_object_new(mono_domain_get(), GetScriptingManager()->GetCommonClasses().asyncOperation);
    SetFirstFieldPointer(wrapper, operation);
    return wrapper;
}

// Stands for a download: the managed WWW's first field points to it.
struct TestDownload : DelayedOperation
{
    // Starts at 1 for the test's own hold. The tests expect 2 while a coroutine waits on the
    // download, and 1 once the wait has ended.
    int references = 1;
    bool done = false;
    int Retain() override { return ++references; }
    int Release() override { return --references; }
    bool IsDone() override { return done; }
};

MonoObject* WrapDownload(TestDownload* download)
{
    MonoObject* wrapper = mono_object_new(mono_domain_get(), GetScriptingManager()->GetCommonClasses().www);
    // The field is typed as the base, so the pointer is converted to DelayedOperation first. A
    // null download gives a wrapper whose native side is gone.
    SetFirstFieldPointer(wrapper, download != nullptr ? static_cast<DelayedOperation*>(download) : nullptr);
    return wrapper;
}

// Writes a static field of a test script class. Passing null clears it, which drops the managed
// reference the field held.
void SetStatic(const char* className, const char* field, MonoObject* value)
{
    MonoClass* klass = MonoTestHost::TestClass(className);
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass),
                                mono_class_get_field_from_name(klass, field), value);
}

class CoroutineTest : public ScriptFrameTest
{
public:
    using ScriptFrameTest::Frames;
    using ScriptFrameTest::MakeGameObject;
    using ScriptFrameTest::Step;
    using ScriptFrameTest::TakeLog;

protected:
    // Calls a static method of CoroutineStarts with one string argument and returns its result,
    // which may be boxed or null.
    MonoObject* Start(const char* method, const char* name)
    {
        void* arguments[] = {String(name)};
        return Call("CoroutineStarts", method, arguments);
    }
    MonoObject* Start(const char* method) { return Call("CoroutineStarts", method); }
    // Expects a non-null boxed Boolean.
    static bool BoolOf(MonoObject* boxed) { return *static_cast<MonoBoolean*>(mono_object_unbox(boxed)) != 0; }
};

// Shared by two tests, so the same sequence runs both with and without direct entry points.
void RunEveryKindOfYield(CoroutineTest& test)
{
    TestOperation* operation = new TestOperation();
    // The test takes its own reference, apart from the one the managed wrapper owns. This keeps
    // the operation alive until the final Release.
    operation->Retain();
    SetStatic("YieldKinds", "s_Operation", WrapOperation(operation));

    test.MakeGameObject("Yields", {"YieldKinds"});
    // Nine frames take the script through every yield kind, up to the wait on the operation.
    test.Frames(9);
    EXPECT_EQ(test.TakeLog(), "start@1:start null@2:update seconds0@3:update seconds@6:update fixed@7:fixed "
                              "endOfFrame@7:end inner@7:end innerEnd@8:update afterInner@8:update "
                              "afterFinished@8:update");
    // The operation holds the coroutine until it is done.
    EXPECT_TRUE(operation->HasCoroutineCallback());
    // Three references: the test's, the wrapper's, and the one held with the coroutine callback.
    EXPECT_EQ(operation->GetReferenceCount(), 3);
    test.Frames(1);
    EXPECT_EQ(test.TakeLog(), "");

    operation->m_Done = true;
    // Naming the step makes the resumption log as "loaded". InvokeCoroutine then resumes the
    // coroutine directly, outside any frame.
    test.Step("loaded");
    operation->InvokeCoroutine();
    EXPECT_EQ(test.TakeLog(), "operation@10:loaded");
    // Running the callback gave back its reference, leaving the test's and the wrapper's.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    test.Frames(1);
    EXPECT_EQ(test.TakeLog(), "other@11:update");
    // Clear the static before the last release, so no script field still points at the operation.
    SetStatic("YieldKinds", "s_Operation", nullptr);
    operation->Release();
}

TEST_F(CoroutineTest, EveryKindOfYieldResumesInItsStep)
{
    RunEveryKindOfYield(*this);
}

TEST_F(CoroutineTest, EveryKindOfYieldWithoutCompiledThunks)
{
    // Switches direct entry points off for this test and restores the previous setting when the
    // scope ends.
    ScopedSwitch thunks(&SetDirectEntryPointsEnabled, false, AreDirectEntryPointsEnabled());
    RunEveryKindOfYield(*this);
}

// Two behaviours yield the same operation. The second is refused with a message and resumes a
// frame later instead of waiting.
TEST_F(CoroutineTest, AnOperationYieldedTwiceOnlyWaitsOneFrameTheSecondTime)
{
    TestOperation* operation = new TestOperation();
    operation->Retain();
    SetStatic("YieldKinds", "s_Operation", WrapOperation(operation));
    MakeGameObject("First", {"YieldKinds"});
    MakeGameObject("Second", {"YieldKinds"});
    LogCapture log;
    // Eight frames bring both scripts to the operation yield.
    Frames(8);
    EXPECT_TRUE(log.Contains("This asynchronous operation is already being yielded from another coroutine. An "
                             "asynchronous operation can only be yielded once."));
    TakeLog();
    Frames(1);
    // Only the second object's coroutine resumes here; the first keeps waiting for the operation.
    EXPECT_EQ(TakeLog(), "operation@9:update");
    Frames(1);
    EXPECT_EQ(TakeLog(), "other@10:update");
    operation->m_Done = true;
    Step("loaded");
    operation->InvokeCoroutine();
    // The first coroutine resumes only when the operation's callback runs.
    EXPECT_EQ(TakeLog(), "operation@10:loaded");
    SetStatic("YieldKinds", "s_Operation", nullptr);
    operation->Release();
}

TEST_F(CoroutineTest, StartsAndStops)
{
    MakeGameObject("Starter", {"CoroutineStarts"});
    Frames(1);
    LogCapture log;

    // Finishing in the first step gives no handle; a running one gives one.
    EXPECT_TRUE(BoolOf(Start("StartImmediateReturnsNull")));
    EXPECT_TRUE(BoolOf(Start("StartCountingReturnsHandle")));
    EXPECT_EQ(TakeLog(), "immediate@1:after auto0@1:after");
    // A null routine raises, and the helper returns the exception as text.
    EXPECT_EQ(CallForString("CoroutineStarts", "StartNullRoutine"), "NullReferenceException: (null)");

    // By name: stopped while it waits on a delayed call; another name is left alone.
    void* named[] = {String("Counting"), String("named")};
    // A routine started by name with a value returns a non-null handle while it still runs.
    EXPECT_NE(Call("CoroutineStarts", "StartNamedWith", named), nullptr);
    void* withValue[] = {String("CountingWith"), String("with")};
    Call("CoroutineStarts", "StartNamedWith", withValue);
    EXPECT_EQ(TakeLog(), "named0@1:after with0@1:after");
    Frames(1);
    EXPECT_EQ(TakeLog(), "auto1@2:update named1@2:update with1@2:update");
    // Stops by the name "Counting" only. The auto and "with" coroutines keep counting to their
    // end.
    Start("StopNamed", "Counting");
    Frames(3);
    EXPECT_EQ(TakeLog(), "auto2@3:update with2@3:update autoDone@4:update withDone@4:update");

    // An unknown method name starts nothing and logs an error instead.
    Start("StartNamed", "NoSuchRoutine");
    EXPECT_TRUE(log.Contains("Coroutine 'NoSuchRoutine' couldn't be started!"));
    log.Take();
}

TEST_F(CoroutineTest, WaitsForOtherCoroutines)
{
    MakeGameObject("Starter", {"CoroutineStarts"});
    Frames(1);
    LogCapture log;
    // The waiter resumes in the same frame the awaited coroutine finishes (frame 4).
    Start("StartNamed", "WaitingForOther");
    Frames(4);
    EXPECT_EQ(TakeLog(), "other0@1:after other1@2:update other2@3:update otherDone@4:update "
                         "waiterResumed@4:update");

    // The second waiter on the same coroutine is dropped with a message; the first resumes.
    Start("StartTwoWaitersOnOne");
    EXPECT_TRUE(log.Contains("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                             "can wait for another coroutine!"));
    Frames(3);
    EXPECT_EQ(TakeLog(), "shared0@5:after shared1@6:update shared2@7:update sharedDone@8:update "
                         "firstResumed@8:update");
    Frames(2);
    EXPECT_EQ(TakeLog(), "");
    // Clears the managed reference to the shared coroutine.
    SetStatic("CoroutineStarts", "s_Shared", nullptr);
}

TEST_F(CoroutineTest, AnExceptionEndsTheCoroutine)
{
    MonoBehaviour* behaviour = ScriptOf(MakeGameObject("Starter", {"CoroutineStarts"}));
    Frames(1);
    // The baseline of live records, so the test can show the thrown coroutine's record is freed.
    const int live = GetLiveCoroutineCount();
    LogCapture log;
    // The first step runs without throwing, so a handle comes back. The exception comes in a later
    // step.
    EXPECT_NE(behaviour->StartCoroutineByName("Throwing", nullptr), nullptr);
    Frames(1);
    EXPECT_TRUE(log.Contains("InvalidOperationException: coroutine failed"));
    Frames(2);
    EXPECT_EQ(TakeLog(), "beforeThrow@1:after");
    // The exception released every reference, so the record count is back to the baseline.
    EXPECT_EQ(GetLiveCoroutineCount(), live);
    EXPECT_TRUE(behaviour->GetActiveCoroutines().IsEmpty());
}

TEST_F(CoroutineTest, DeactivationAndDestructionStopCoroutines)
{
    Vezud::GameObject* gameObject = MakeGameObject("Starter", {"CoroutineStarts"});
    MonoBehaviour* behaviour = ScriptOf(gameObject);
    Frames(1);
    void* named[] = {String("Counting"), String("named")};
    Call("CoroutineStarts", "StartNamedWith", named);
    Start("StartNamed", "WaitingForOther");
    Frames(1);
    TakeLog();

    // Deactivation stops both coroutines, including the one waiting on the other, and removes
    // every delayed call they had pending.
    gameObject->Deactivate(kNormalDeactivate);
    EXPECT_TRUE(behaviour->GetActiveCoroutines().IsEmpty());
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    // Reactivating does not restart them; nothing logs in the next three frames.
    gameObject->Activate();
    Frames(3);
    EXPECT_EQ(TakeLog(), "");

    // Starting on an inactive game object is refused.
    gameObject->Deactivate(kNormalDeactivate);
    {
        LogCapture log;
        // A refused start returns null.
        EXPECT_EQ(behaviour->StartCoroutineByName("WaitingForOther", nullptr), nullptr);
        EXPECT_TRUE(
            log.Contains("Coroutine 'WaitingForOther' couldn't be started because the the game object 'Starter' is "
                         "inactive!"));
    }
    gameObject->Activate();

    // A destroyed behaviour takes its waiting coroutines with it.
    Start("StartNamed", "WaitingForOther");
    // Two: the waiting coroutine and the one it started and waits for.
    EXPECT_EQ(behaviour->GetActiveCoroutines().Size(), 2u);
    DestroyObjectImmediate(gameObject);
    // Destruction removes the pending delayed calls along with the coroutines.
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    Frames(2);
    // Only the first step, logged when the coroutine started, remains; nothing runs after the
    // destruction.
    EXPECT_EQ(TakeLog(), "other0@5:after");
}

TEST_F(CoroutineTest, StoppingAWaitOnAnOperationRemovesItsCallback)
{
    TestOperation* operation = new TestOperation();
    operation->Retain();
    SetStatic("YieldKinds", "s_Operation", WrapOperation(operation));
    Vezud::GameObject* gameObject = MakeGameObject("Yields", {"YieldKinds"});
    Frames(9);
    TakeLog();
    // Stop here, because without the callback the rest of the test checks nothing.
    ASSERT_TRUE(operation->HasCoroutineCallback());
    ScriptOf(gameObject)->StopAllCoroutines();
    EXPECT_FALSE(operation->HasCoroutineCallback());
    // Stopping took the callback off and gave back its reference, leaving the test's and the
    // wrapper's.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    operation->m_Done = true;
    // Completing after the stop resumes nothing.
    operation->InvokeCoroutine();
    EXPECT_EQ(TakeLog(), "");
    SetStatic("YieldKinds", "s_Operation", nullptr);
    operation->Release();
}

TEST_F(CoroutineTest, CollectedHandlesOfRunningCoroutinesAreReleasedOnTheMainThread)
{
    MakeGameObject("Starter", {"CoroutineStarts"});
    Frames(1);
    // Releases anything an earlier collection queued, so the baseline is stable.
    ReleaseFinalizedCoroutines();
    const int live = GetLiveCoroutineCount();
    // Passed by pointer because the script method takes an int by value.
    int count = 300;
    void* arguments[] = {&count};
    Call("CoroutineStarts", "StartUnreferenced", arguments);
    // A third finish in their first step and never get a handle; the others run on while their handles go.
    EXPECT_EQ(GetLiveCoroutineCount(), live + 200);
    // Collections, with frames between them: the finalizer queues the records of collected
    // handles, and each frame's release pass frees those already finished.
    Call("CoroutineStarts", "Collect");
    Frames(1);
    Call("CoroutineStarts", "Collect");
    Frames(2);
    Call("CoroutineStarts", "Collect");
    Frames(1);
    // All finished; every record whose handle was collected is gone. The collector scans conservatively, so a
    // stray word may keep a few handles alive.
    EXPECT_LE(GetLiveCoroutineCount(), live + 10);
    // No finished coroutine leaves a delayed call behind.
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}
} // namespace

namespace
{
class InvokeTest : public ScriptFrameTest
{
protected:
    // Returns the text the Invoker script's Run gives back: empty on success, the exception
    // message otherwise.
    std::string Run(const char* what)
    {
        void* arguments[] = {String(what)};
        return CallForString("Invoker", "Run", arguments);
    }
};

TEST_F(InvokeTest, RunsOnceRepeatsAndCancelsByName)
{
    Vezud::GameObject* gameObject = MakeGameObject("Invoker", {"Invoker"});
    Frames(1);
    EXPECT_EQ(Run("later"), "");
    EXPECT_EQ(Run("zeroRate"), "");
    EXPECT_EQ(Run("missing"), "");
    // The "later" and "zeroRate" invokes fire in fixed steps; the missing method produces no
    // entry.
    Frames(4);
    // Due at once runs after the next fixed step; a missing method is skipped silently.
    EXPECT_EQ(TakeLog(), "pong@2:fixed ping@4:fixed");

    EXPECT_EQ(Run("repeat"), "");
    EXPECT_EQ(Run("repeatPong"), "");
    Frames(2);
    EXPECT_EQ(TakeLog(), "ping@6:fixed pong@6:fixed ping@7:fixed pong@7:fixed");
    EXPECT_EQ(Run("cancelPing"), "");
    Frames(1);
    EXPECT_EQ(TakeLog(), "pong@8:fixed");
    // Cancels every pending invoke of the behaviour, repeating ones included.
    EXPECT_EQ(Run("cancelAll"), "");
    Frames(2);
    EXPECT_EQ(TakeLog(), "");

    // An invoke may cancel others from inside its call.
    EXPECT_EQ(Run("repeat"), "");
    // "once" cancels the repeating ping from inside its own call, so neither runs again after
    // frame 11.
    EXPECT_EQ(Run("once"), "");
    Frames(2);
    EXPECT_EQ(TakeLog(), "ping@11:fixed once@11:fixed");

    // A destroyed behaviour drops its pending invokes.
    EXPECT_EQ(Run("repeat"), "");
    // Destruction leaves no delayed call, so the repeating invoke never fires.
    DestroyObjectImmediate(gameObject);
    Frames(2);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(InvokeTest, RepeatRatesAtOrBelowTheLimitRaise)
{
    MakeGameObject("Invoker", {"Invoker"});
    Frames(1);
    const std::string message = "VezudException: Invoke repeat rate has to be larger than 0.00001F)";
    // Both a tiny rate and a negative rate raise the same exception, and nothing is scheduled.
    EXPECT_EQ(Run("tinyRate"), message);
    EXPECT_EQ(Run("negativeRate"), message);
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}
} // namespace

namespace
{
class AuthorizationTest : public ScriptFrameTest
{
protected:
    // The manager is a singleton, so after the base tear-down it is reset and given back the
    // granted answer for later tests.
    void TearDown() override
    {
        ScriptFrameTest::TearDown();
        UserAuthorizationManagerInstance().Reset();
        UserAuthorizationManagerInstance().SetDialogAnswer(UserAuthorizationManager::kAnswerGranted);
    }
    // Reads the AuthorizationWaiter script's static s_Result field as a C++ string.
    static std::string Result()
    {
        MonoClass* klass = MonoTestHost::TestClass("AuthorizationWaiter");
        MonoString* result = nullptr;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass),
                                    mono_class_get_field_from_name(klass, "s_Result"), &result);
        return MonoStringToCpp(result);
    }
};

TEST_F(AuthorizationTest, TheSettingAnswersAndTheWaitingScriptResumes)
{
    const struct
    {
        UserAuthorizationManager::DialogAnswer answer;
        const char* result;
    } cases[] = {{UserAuthorizationManager::kAnswerGranted, "granted"},
                 {UserAuthorizationManager::kAnswerRefused, "refused"}};
    for (const auto& c : cases)
    {
        // Reset between cases, so each case's request starts without the previous answer.
        UserAuthorizationManagerInstance().Reset();
        UserAuthorizationManagerInstance().SetDialogAnswer(c.answer);
        MakeGameObject("Asker", {"AuthorizationWaiter"});
        Frames(1);
        // The request is open after one frame, and the setting's answer arrives in the next.
        EXPECT_EQ(Result(), "asked");
        Frames(1);
        EXPECT_EQ(Result(), c.result);
    }
}

TEST_F(AuthorizationTest, AScriptRepliesToTheOpenRequest)
{
    // No automatic answer: the request stays open until a script replies.
    UserAuthorizationManagerInstance().SetDialogAnswer(UserAuthorizationManager::kAnswerByScript);
    MakeGameObject("Asker", {"AuthorizationWaiter"});
    Frames(3);
    EXPECT_EQ(Result(), "asked");
    // RequestedMode reports 4 while the request is open and 0 after the reply.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(Call("AuthorizationWaiter", "RequestedMode"))), 4);
    MonoBoolean allowed = 1;
    void* arguments[] = {&allowed};
    // The reply completes the operation, which resumes the waiting script at once.
    Call("AuthorizationWaiter", "Reply", arguments);
    // Resumed by the operation itself, not by a frame.
    EXPECT_EQ(Result(), "granted");
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(Call("AuthorizationWaiter", "RequestedMode"))), 0);
    Frames(1);
}
// A message method that returns an enumerator runs as a coroutine of its behaviour.
TEST_F(CoroutineTest, AMessageReturningAnEnumeratorRunsAsACoroutine)
{
    // The MessageRoutine script's pause message returns an enumerator.
    Vezud::GameObject* gameObject = MakeGameObject("Pausing", {"MessageRoutine"});
    Frames(1);
    TakeLog();
    Step("message");
    MessagePayload paused = MessagePayload::Bool(true);
    // The first step runs inside the message; the rest runs in the next update.
    ScriptOf(gameObject)->SendMessage(kPlayerPause, paused);
    EXPECT_EQ(TakeLog(), "pause True@1:message");
    Frames(1);
    EXPECT_EQ(TakeLog(), "after pause@2:update");
}
TEST_F(CoroutineTest, AYieldedDownloadResumesOnceWhenDone)
{
    // On the stack; it outlives every use, because the test clears the static before returning.
    TestDownload download;
    MonoObject* wrapper = WrapDownload(&download);
    SetStatic("DownloadWaiter", "s_Download", wrapper);
    Vezud::GameObject* gameObject = MakeGameObject("Waiter", {"DownloadWaiter"});
    Frames(3);
    EXPECT_EQ(TakeLog(), "start@1:start");
    // The waiting coroutine holds one reference besides the test's.
    EXPECT_EQ(download.references, 2);
    download.done = true;
    // The download is polled each frame and resumes the coroutine once done is set.
    Frames(1);
    EXPECT_EQ(TakeLog(), "downloaded@4:update");
    Frames(2);
    // The second yield of the already-done download resumes after one frame, and the coroutine
    // logs "again" only once.
    EXPECT_EQ(TakeLog(), "again@5:update");
    EXPECT_EQ(download.references, 1);
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);

    // Stopping the coroutine ends its wait.
    download.done = false;
    DestroyObjectImmediate(gameObject);
    gameObject = MakeGameObject("Stopped", {"DownloadWaiter"});
    Frames(1);
    TakeLog();
    EXPECT_EQ(download.references, 2);
    // Stopping gives back the coroutine's reference at once.
    ScriptOf(gameObject)->StopAllCoroutines();
    EXPECT_EQ(download.references, 1);
    download.done = true;
    Frames(2);
    EXPECT_EQ(TakeLog(), "");

    // One whose native side is gone ends the coroutine.
    SetFirstFieldPointer(wrapper, nullptr);
    MakeGameObject("Disposed", {"DownloadWaiter"});
    Frames(2);
    EXPECT_EQ(TakeLog(), "start@10:start");
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    SetStatic("DownloadWaiter", "s_Download", nullptr);
}
} // namespace
