/*
 * Collects named-method messages posted from any thread into a mutex-guarded list and delivers
 * them on the main thread. Each message is resolved by object path, and its argument is converted
 * to a managed value and passed to the object's scripts. Delivery swaps the pending list out under
 * the lock and runs scripts without it. Main-thread posts made during a delivery go to a separate
 * unlocked list that the same delivery drains. The delivering flag also stops delivery from
 * re-entering itself.
 */
#include "Runtime/Misc/ScriptMessageQueue.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Nesting limit for array arguments; deeper elements convert to null.
constexpr int kMaxConversionDepth = 10;

// A message argument; copies are deep.
struct MessageValue
{
    enum Kind
    {
        kNone = 1,
        kInteger = 2,
        kFloat = 3,
        kText = 4,
        kArray = 5,
    };
    // A default value has kind kNone, which converts to null.
    int kind = kNone;
    int integer = -1;
    float number = -1.0F;
    std::string text;
    std::vector<MessageValue, STLAllocator<MessageValue, kMemUtility>> array;
};

struct QueuedMessage
{
    std::string objectName;
    std::string methodName;
    MessageValue argument;
};

typedef std::vector<QueuedMessage, STLAllocator<QueuedMessage, kMemUtility>> MessageList;

struct ScriptMessageQueue
{
    Mutex mutex;
    MessageList pending;
    // Main-thread posts made while a delivery runs; only the main thread touches these.
    bool delivering = false;
    MessageList postedDuringDelivery;
};

ScriptMessageQueue& GetQueue()
{
    static ScriptMessageQueue s_Queue;
    return s_Queue;
}

// Returns a boxed Int32 or Single, a managed string, or an object array whose elements convert
// recursively at depth + 1. A depth above 10 or an unknown kind yields null.
MonoObject* ToManagedValue(const MessageValue& value, int depth)
{
    if (depth > kMaxConversionDepth)
        return nullptr;
    const CommonScriptingClasses& common = GetScriptingManager()->GetCommonClasses();
    switch (value.kind)
    {
    case MessageValue::kInteger:
    {
        SInt32 integer = value.integer;
        return mono_value_box(mono_domain_get(), common.int32, &integer);
    }
    case MessageValue::kFloat:
    {
        float number = value.number;
        return mono_value_box(mono_domain_get(), common.floatSingle, &number);
    }
    case MessageValue::kText:
        return reinterpret_cast<MonoObject*>(CreateScriptingString(value.text.c_str()));
    case MessageValue::kArray:
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_object_class(), value.array.size());
        for (size_t i = 0; i < value.array.size(); ++i)
            mono_array_setref(array, i, ToManagedValue(value.array[i], depth + 1));
        return reinterpret_cast<MonoObject*>(array);
    }
    default:
        return nullptr;
    }
}

void Deliver(const QueuedMessage& message)
{
    Transform* transform = Transform::FindByPathFromRoots(message.objectName.c_str());
    Vezud::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    // An object that cannot be found, or a method no script answers, is only reported on the
    // console.
    if (gameObject == nullptr)
    {
        ConsolePrintf("SendMessage: object %s not found!\n", message.objectName.c_str());
        return;
    }
    MonoObject* argument = ToManagedValue(message.argument, 0);
    if (!SendMessageToScripts(*gameObject, message.methodName.c_str(), argument))
        ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", message.objectName.c_str(),
                      message.methodName.c_str());
}
} // namespace

extern "C" void VezudSendMessage(const char* objectName, const char* methodName, const char* argument)
{
    QueuedMessage message;
    message.objectName = objectName != nullptr ? objectName : "";
    message.methodName = methodName != nullptr ? methodName : "";
    message.argument.kind = MessageValue::kText;
    message.argument.text = argument != nullptr ? argument : "";

    ScriptMessageQueue& queue = GetQueue();
    // Only the main thread reads or writes delivering, so other threads skip it through the first
    // test and always take the locked path.
    if (Thread::CurrentThreadIsMainThread() && queue.delivering)
    {
        queue.postedDuringDelivery.push_back(std::move(message));
        return;
    }
    Mutex::AutoLock lock(queue.mutex);
    queue.pending.push_back(std::move(message));
}

void DeliverQueuedScriptMessages()
{
    ScriptMessageQueue& queue = GetQueue();
    if (queue.delivering)
        return;
    MessageList batch;
    {
        Mutex::AutoLock lock(queue.mutex);
        // Releasing the lock before delivery lets a script wait on a thread that posts without
        // blocking that thread.
        batch.swap(queue.pending);
    }
    // Without a scripting manager, the swapped-out batch is dropped when this function returns.
    if (batch.empty() || GetScriptingManager() == nullptr)
        return;
    queue.delivering = true;
    // Each pass delivers a batch, then takes what the main thread posted meanwhile; the loop ends
    // after a pass that posts nothing.
    while (!batch.empty())
    {
        for (const QueuedMessage& message : batch)
            Deliver(message);
        batch.clear();
        batch.swap(queue.postedDuringDelivery);
    }
    queue.delivering = false;
}

int GetQueuedScriptMessageCount()
{
    ScriptMessageQueue& queue = GetQueue();
    Mutex::AutoLock lock(queue.mutex);
    // The second list is non-empty only while a delivery runs.
    return int(queue.pending.size() + queue.postedDuringDelivery.size());
}
