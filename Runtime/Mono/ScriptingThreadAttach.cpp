/*
 * Attaches threads other than the main thread to the scripting runtime through a fixed table of
 * slots guarded by one mutex. Each slot counts nested attachments by the same thread, and the
 * runtime detach happens only when that count returns to zero. ScriptingThreadScope wraps attach
 * and detach around one managed call. It reports a refusal once per caller name when every slot is
 * taken.
 */
#include "Runtime/Mono/ScriptingThreadAttach.h"

#include <set>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct AttachSlot
{
    // Holds the thread ID cast to a pointer.
    void* thread; // 0 when free
    MonoThread* monoThread;
    // The number of nested attachments; the slot is freed when it drops to zero.
    int count;
};

AttachSlot s_Slots[kScriptingAttachSlots];

// Callers whose refusal was logged; each is logged once per process.
bool FirstRefusalOf(const char* caller)
{
    // The set must only be touched under the attach mutex, as the constructor does.
    static std::set<std::string>* s_Logged = VEZUD_NEW(std::set<std::string>, kMemMono)();
    return s_Logged->insert(caller).second;
}

Mutex& GetAttachMutex()
{
    static Mutex mutex;
    return mutex;
}

void* CurrentThreadIdentity()
{
    return reinterpret_cast<void*>(Thread::GetCurrentThreadID());
}
} // namespace

void* AttachCurrentThreadToScripting(MonoDomain* domain)
{
    void* self = CurrentThreadIdentity();
    Mutex::AutoLock lock(GetAttachMutex());
    // The first pass finds this thread's own slot. That way a re-attach increments it even when a
    // lower slot has since become free.
    for (AttachSlot& slot : s_Slots)
    {
        if (slot.thread == self)
        {
            ++slot.count;
            return self;
        }
    }
    // The second pass takes the first free slot and attaches to the runtime while still holding
    // the mutex.
    for (AttachSlot& slot : s_Slots)
    {
        if (slot.thread == nullptr)
        {
            slot.thread = self;
            slot.monoThread = mono_thread_attach(domain);
            slot.count = 1;
            return self;
        }
    }
    // Every slot is held by another thread; the runtime is not attached.
    return nullptr;
}

bool DetachThreadFromScripting()
{
    void* self = CurrentThreadIdentity();
    Mutex::AutoLock lock(GetAttachMutex());
    for (AttachSlot& slot : s_Slots)
    {
        if (slot.thread != self)
            continue;
        if (--slot.count == 0)
        {
            mono_thread_detach(slot.monoThread);
            slot = AttachSlot{nullptr, nullptr, 0};
        }
        return true;
    }
    return false;
}

int GetScriptingAttachedThreadCount()
{
    Mutex::AutoLock lock(GetAttachMutex());
    int count = 0;
    for (const AttachSlot& slot : s_Slots)
        count += slot.thread != nullptr ? 1 : 0;
    return count;
}

ScriptingThreadScope::ScriptingThreadScope(const char* caller)
    : m_Attached(false)
    , m_Detach(false)
{
    // Without a running runtime the scope is neither attached nor detached.
    if (!IsMonoRunning())
        return;
    // The main thread counts as attached without a slot, so the destructor does nothing for it.
    if (Thread::CurrentThreadIsMainThread())
    {
        m_Attached = true;
        return;
    }
    // m_Detach mirrors success, so the destructor detaches only what this scope attached.
    m_Attached = m_Detach = AttachCurrentThreadToScripting(mono_get_root_domain()) != nullptr;
    // Printed directly: the caller may be inside the log formatter, which drops nested entries.
    if (m_Attached)
        return;
    bool first;
    {
        Mutex::AutoLock lock(GetAttachMutex());
        // The mutex guards the refusal set shared by all callers.
        first = FirstRefusalOf(caller);
    }
    if (first)
        ErrorConsolePrintf("%s skipped a call into scripts: all %d scripting thread slots are taken\n", caller,
                           kScriptingAttachSlots);
}

ScriptingThreadScope::~ScriptingThreadScope()
{
    if (m_Detach)
        DetachThreadFromScripting();
}
