/*
 * Tests the attachment slot table with real threads, using latches to hold attachments at fixed
 * points. They cover refusing a fifth thread, counting nested attachments, and keeping a
 * re-attaching thread in its own slot. A fixture installs a managed log probe to check that the
 * log forwarder reaches scripts from the main thread and from attached workers. It also checks
 * that the forwarder skips the call and logs the refusal when no slot is free.
 */
#include "Runtime/Mono/ScriptingThreadAttach.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "Runtime/Mono/LogCallbackForwarder.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
MonoDomain* Domain()
{
    return mono_get_root_domain();
}

// Runs body on `count` threads that each hold an attachment until release() is called.
struct HoldingThreads
{
    // Each thread attaches, signals attached, then waits for release. The constructor returns only
    // after every thread has attached, so the slots are held from then on.
    explicit HoldingThreads(int count)
        : attached(count)
        , release(1)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back(
                [this]
                {
                    void* identity = AttachCurrentThreadToScripting(Domain());
                    attached.count_down();
                    release.wait();
                    // Only a successful attach is undone.
                    if (identity != nullptr)
                        DetachThreadFromScripting();
                });
        attached.wait();
    }
    // Must be called before destruction, since the threads are joined only here.
    void Release()
    {
        release.count_down();
        for (std::thread& thread : threads)
            thread.join();
    }
    std::latch attached;
    std::latch release;
    std::vector<std::thread> threads;
};

TEST(ScriptingThreadAttach, AFifthThreadGetsNoSlotAndSkipsItsCall)
{
    HoldingThreads holders(kScriptingAttachSlots);
    EXPECT_EQ(GetScriptingAttachedThreadCount(), 4);
    LogCapture log;
    // Preset to non-null so that the later null check proves the attach result was written.
    void* identity = reinterpret_cast<void*>(1);
    bool scopeAttached = true;
    std::thread fifth(
        [&]
        {
            identity = AttachCurrentThreadToScripting(Domain());
            // The thread holds no slot, so detaching reports false.
            EXPECT_FALSE(DetachThreadFromScripting());
            ScriptingThreadScope first("The test");
            ScriptingThreadScope second("The test");
            // Both scopes are refused, yet the message is expected only once for the caller name.
            scopeAttached = first.IsAttached() || second.IsAttached();
        });
    fifth.join();
    holders.Release();
    EXPECT_EQ(identity, nullptr);
    EXPECT_FALSE(scopeAttached);
    // Logged once for the caller, not per call.
    EXPECT_EQ(log.Take(), "The test skipped a call into scripts: all 4 scripting thread slots are taken\n");
    EXPECT_EQ(GetScriptingAttachedThreadCount(), 0);
}

TEST(ScriptingThreadAttach, CountsNestedAttachments)
{
    std::thread worker(
        []
        {
            void* first = AttachCurrentThreadToScripting(Domain());
            ASSERT_NE(first, nullptr);
            // A second attach returns the same identity and leaves the slot count at 1.
            EXPECT_EQ(AttachCurrentThreadToScripting(Domain()), first);
            EXPECT_EQ(GetScriptingAttachedThreadCount(), 1);
            EXPECT_TRUE(DetachThreadFromScripting());
            EXPECT_EQ(GetScriptingAttachedThreadCount(), 1);
            EXPECT_TRUE(DetachThreadFromScripting());
            EXPECT_EQ(GetScriptingAttachedThreadCount(), 0);
            EXPECT_FALSE(DetachThreadFromScripting());
        });
    worker.join();
}

TEST(ScriptingThreadAttach, AReattachingThreadKeepsItsOwnSlot)
{
    // Order: first takes slot 0, second takes slot 1, first frees slot 0, then second re-attaches.
    // The count must rise in slot 1 instead of filling slot 0.
    std::latch firstAttached(1), secondAttached(1), firstDetached(1);
    std::thread first(
        [&]
        {
            AttachCurrentThreadToScripting(Domain());
            firstAttached.count_down();
            secondAttached.wait();
            DetachThreadFromScripting();
            firstDetached.count_down();
        });
    std::thread second(
        [&]
        {
            firstAttached.wait();
            AttachCurrentThreadToScripting(Domain());
            secondAttached.count_down();
            firstDetached.wait();
            // The slot before this thread's own is free again; the count rises in its own slot.
            AttachCurrentThreadToScripting(Domain());
            EXPECT_EQ(GetScriptingAttachedThreadCount(), 1);
            EXPECT_TRUE(DetachThreadFromScripting());
            EXPECT_EQ(GetScriptingAttachedThreadCount(), 1);
            EXPECT_TRUE(DetachThreadFromScripting());
        });
    first.join();
    second.join();
    EXPECT_EQ(GetScriptingAttachedThreadCount(), 0);
}

class LogForwarder : public testing::Test
{
protected:
    void SetUp() override
    {
        MonoTestHost::CallTestMethod("LogProbe", "Install");
        // Forwards every log entry to the probe script, which counts them in s_Count and keeps the
        // last text in s_Last.
        SetLogEntryCallback(&ForwardLogEntryToScripts, true);
    }
    void TearDown() override { SetLogEntryCallback(nullptr, false); }

    static int Count() { return StaticInt("s_Count"); }
    static std::string Last()
    {
        MonoClass* klass = MonoTestHost::TestClass("LogProbe");
        MonoObject* value = nullptr;
        // Reads the static string field from the class vtable of the root domain.
        mono_field_static_get_value(mono_class_vtable(Domain(), klass), mono_class_get_field_from_name(klass, "s_Last"),
                                    &value);
        return MonoStringToCpp(reinterpret_cast<MonoString*>(value));
    }
    static int StaticInt(const char* name)
    {
        MonoClass* klass = MonoTestHost::TestClass("LogProbe");
        int value = 0;
        mono_field_static_get_value(mono_class_vtable(Domain(), klass), mono_class_get_field_from_name(klass, name),
                                    &value);
        return value;
    }
};

TEST_F(LogForwarder, ReachesScriptsFromTheMainThreadAndFromAttachedThreads)
{
    LogCapture log;
    int before = Count();
    WarningString("from the main thread");
    EXPECT_EQ(Count(), before + 1);
    EXPECT_EQ(Last(), "Warning: from the main thread");

    std::thread worker([] { WarningString("from a worker"); });
    worker.join();
    EXPECT_EQ(Count(), before + 2);
    EXPECT_EQ(Last(), "Warning: from a worker");
    // The worker was attached only for the call.
    EXPECT_EQ(GetScriptingAttachedThreadCount(), 0);
}

TEST_F(LogForwarder, SkipsAThreadWithoutASlot)
{
    // With every slot held, the worker's warning cannot reach scripts; the refusal is logged under
    // the forwarder's caller name.
    HoldingThreads holders(kScriptingAttachSlots);
    LogCapture log;
    int before = Count();
    std::thread worker([] { WarningString("not forwarded"); });
    worker.join();
    holders.Release();
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(log.Contains("The log callback skipped a call into scripts"));
}
} // namespace
