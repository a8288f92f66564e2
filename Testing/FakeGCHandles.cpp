/*
 * Keeps a handle table in file-scope maps shared by every instance. The constructor empties it and
 * installs the hooks, and the destructor removes the hooks, then empties it. Collect nulls the
 * target of each weak handle whose object no strong handle holds.
 */
#include "Testing/FakeGCHandles.h"

#include <map>
#include <set>

namespace
{
struct HandleEntry
{
    ScriptingObjectPtr target;
    bool weak;
};

std::map<UInt32, HandleEntry> g_Handles;
std::map<ScriptingObjectPtr, int> g_Cleared;
// Numbers start at 1 and the constructor never resets them, so handles stay distinct across tests.
UInt32 g_NextHandle = 1;

UInt32 NewHandle(ScriptingObjectPtr object, bool weak)
{
    UInt32 handle = g_NextHandle++;
    g_Handles[handle] = HandleEntry{object, weak};
    return handle;
}

const ScriptingGCHandleHooks kHooks = {
    [](ScriptingObjectPtr object) { return NewHandle(object, false); },
    [](ScriptingObjectPtr object, bool) { return NewHandle(object, true); },
    [](UInt32 handle) -> ScriptingObjectPtr
    {
        auto found = g_Handles.find(handle);
        // A released or unknown handle answers null.
        return found != g_Handles.end() ? found->second.target : nullptr;
    },
    [](UInt32 handle) { g_Handles.erase(handle); },
    [](ScriptingObjectPtr wrapper) { ++g_Cleared[wrapper]; },
};
} // namespace

FakeGCHandles::FakeGCHandles()
{
    g_Handles.clear();
    g_Cleared.clear();
    SetScriptingGCHandleHooks(&kHooks);
}

FakeGCHandles::~FakeGCHandles()
{
    SetScriptingGCHandleHooks(nullptr);
    g_Handles.clear();
    g_Cleared.clear();
}

void FakeGCHandles::Collect()
{
    // Example: object A, held by strong handle 1 and weak handle 2, keeps both targets; object B,
    // held only by weak handle 3, loses its target, while handle 3 still counts as live.
    std::set<ScriptingObjectPtr> pinned;
    for (const auto& entry : g_Handles)
        if (!entry.second.weak)
            pinned.insert(entry.second.target);
    for (auto& entry : g_Handles)
        if (entry.second.weak && pinned.count(entry.second.target) == 0)
            entry.second.target = nullptr;
}

int FakeGCHandles::LiveHandleCount() const
{
    return static_cast<int>(g_Handles.size());
}

int FakeGCHandles::ClearedPointerCount(ScriptingObjectPtr wrapper) const
{
    auto found = g_Cleared.find(wrapper);
    return found != g_Cleared.end() ? found->second : 0;
}
