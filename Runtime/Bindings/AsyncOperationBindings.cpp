// Internal calls of VezudEngine.AsyncOperation.

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Threads/AsyncOperation.h"

namespace
{
// Runs on the collector's finalizer thread; the operation's count is guarded by its own lock.
void AsyncOperation_InternalDestroy(MonoObject* self)
{
    AsyncOperation* operation = GetTrackedReferenceRecord<AsyncOperation>(self);
    if (operation == nullptr)
        return;
    SetFirstFieldPointer(self, nullptr);
    operation->Release();
}
} // namespace

void RegisterAsyncOperationBindings()
{
    VEZUD_BIND_INTERNAL_CALL(AsyncOperation, InternalDestroy);
}
