/*
 * Drives the script message queue through a Mono test host: posts are made, Frame delivers them,
 * and the QueueReceiver script records what it hears, which Take returns and clears. Cases cover
 * missing and inactive objects, unknown methods, null names, coroutines, posts from several
 * threads, and posts made during delivery from the main thread and from a waited-on thread.
 */
#include "Runtime/Misc/ScriptMessageQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/MonoTestHost/ScriptFrameTest.h"

namespace
{
class ScriptMessageQueueTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // Discards anything recorded earlier so each test starts from an empty record.
        CallForString("QueueReceiver", "Take");
    }
    static std::string Received() { return CallForString("QueueReceiver", "Take"); }
    static void SetPostTarget(const char* name)
    {
        // Writes the name into QueueReceiver's static s_PostTarget field, which the echo test
        // relies on.
        MonoClass* klass = MonoTestHost::TestClass("QueueReceiver");
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass),
                                    mono_class_get_field_from_name(klass, "s_PostTarget"), String(name));
    }
};

TEST_F(ScriptMessageQueueTest, DeliversOncePerFrameWithTheMissingCasesPrinted)
{
    MakeGameObject("Receiver", {"QueueReceiver", "SecondReceiver"});
    MakeGameObject("Sleeping", {"QueueReceiver"}, false);
    LogCapture log;
    VezudSendMessage("Receiver", "OnNativeMessage", "hello");
    VezudSendMessage("Receiver", "OnNativeMessage", "");
    VezudSendMessage("Nobody", "OnNativeMessage", "lost");
    VezudSendMessage("Sleeping", "OnNativeMessage", "unheard");
    VezudSendMessage("Receiver", "NoSuchMethod", "unheard");
    VezudSendMessage("Receiver", "OnRoutine", "go");
    VezudSendMessage(nullptr, nullptr, nullptr);
    EXPECT_EQ(Received(), "");
    // All seven posts wait, the null one included, until the frame delivers them.
    EXPECT_EQ(GetQueuedScriptMessageCount(), 7);
    Frame();
    // Both scripts receive; an empty text arrives as "" and an enumerator result runs as a coroutine.
    EXPECT_EQ(Received(), "hello second:hello  second: routine:go");
    // The search goes over active game objects only.
    EXPECT_EQ(log.Take(), "SendMessage: object Nobody not found!\n"
                          "SendMessage: object Sleeping not found!\n"
                          "SendMessage: object Receiver does not have receiver for function NoSuchMethod!\n"
                          "SendMessage: object  not found!\n");
    // Delivery empties the queue; the coroutine started by OnRoutine finishes on the next frame
    // with no further log.
    EXPECT_EQ(GetQueuedScriptMessageCount(), 0);
    Frame();
    EXPECT_EQ(Received(), "routineEnd");
    EXPECT_EQ(log.Take(), "");
}

TEST_F(ScriptMessageQueueTest, PostsFromSeveralThreadsArriveOnceInOrderPerThread)
{
    MakeGameObject("Receiver", {"QueueReceiver"});
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t]
            {
                // Each thread posts t.i for i from 0 to 49. Posts from different threads may
                // interleave, but each thread's own posts must arrive in order.
                for (int i = 0; i < kPerThread; ++i)
                    VezudSendMessage("Receiver", "OnNativeMessage",
                                     (std::to_string(t) + "." + std::to_string(i)).c_str());
            });
    for (std::thread& thread : threads)
        thread.join();
    Frame();
    std::istringstream received(Received());
    std::map<int, int> next;
    std::string entry;
    int count = 0;
    while (received >> entry)
    {
        const size_t dot = entry.find('.');
        ASSERT_NE(dot, std::string::npos) << entry;
        const int thread = std::stoi(entry.substr(0, dot));
        // next[thread] holds the index that thread's next entry must carry, starting from 0 by map
        // default.
        EXPECT_EQ(std::stoi(entry.substr(dot + 1)), next[thread]++) << entry;
        ++count;
    }
    // 4 x 50 = 200 entries, each seen once; the second frame finds nothing left.
    EXPECT_EQ(count, kThreads * kPerThread);
    Frame();
    EXPECT_EQ(Received(), "");
}

TEST_F(ScriptMessageQueueTest, MainThreadPostsDuringDeliveryArriveInTheSamePass)
{
    MakeGameObject("Receiver", {"QueueReceiver"});
    SetPostTarget("Receiver");
    VezudSendMessage("Receiver", "OnNativeMessage", "again");
    Frame();
    // The echo posted during delivery arrives in the same frame as the message that caused it.
    EXPECT_EQ(Received(), "again echo");

    // A script that waits for a thread posting does not block the queue; that post waits for the next frame.
    VezudSendMessage("Receiver", "OnNativeMessage", "thread");
    Frame();
    EXPECT_EQ(Received(), "thread");
    // The post from the other thread misses the running delivery and arrives on the next frame.
    Frame();
    EXPECT_EQ(Received(), "fromThread");
}
} // namespace
