#pragma once

#include "Runtime/Mono/MonoIncludes.h"

// Threads other than the main thread attach to the runtime through this registry before they touch
// managed objects: 4 slots of (thread, runtime thread, count) under one mutex.
constexpr int kScriptingAttachSlots = 4;

// The calling thread's identity (non-null) on success; null when every slot is held by other threads.
void* AttachCurrentThreadToScripting(MonoDomain* domain);
// False when the calling thread holds no slot.
bool DetachThreadFromScripting();
int GetScriptingAttachedThreadCount();

// Attaches the calling thread for its scope unless it is the main thread. When no slot is free the
// managed call must be skipped: IsAttached() is false, and the refusal is logged once per caller name.
class ScriptingThreadScope
{
public:
    explicit ScriptingThreadScope(const char* caller);
    ~ScriptingThreadScope();
    ScriptingThreadScope(const ScriptingThreadScope&) = delete;
    ScriptingThreadScope& operator=(const ScriptingThreadScope&) = delete;

    bool IsAttached() const { return m_Attached; }

private:
    bool m_Attached;
    bool m_Detach;
};
