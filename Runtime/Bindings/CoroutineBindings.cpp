// Internal calls of VezudEngine.Coroutine.

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The collector's finalizer thread: the record is only handed to the main thread.
void Coroutine_ReleaseCoroutine(MonoObject* self)
{
    Coroutine* coroutine = GetTrackedReferenceRecord<Coroutine>(self);
    if (coroutine == nullptr)
        return;
    SetFirstFieldPointer(self, nullptr);
    QueueCoroutineRelease(coroutine);
}
} // namespace

void RegisterCoroutineBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Coroutine, ReleaseCoroutine);
}
