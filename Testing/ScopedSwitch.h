#pragma once

#include <functional>
#include <type_traits>
#include <utility>

// Sets a process-wide switch for one scope and sets it back when the scope ends, also when a failed assertion
// leaves the test early:
//     ScopedSwitch idle(&SetIdleTimerEnabled, false, IsIdleTimerEnabled());
//     ScopedSwitch<std::string> data([](const std::string& path) { SetUserFolderOverride(kUserDataFolder, path); },
//                                    folder.Path(), "");
template <typename Value> class ScopedSwitch
{
public:
    // set(value) now, set(restore) at the end of the scope.
    ScopedSwitch(std::function<void(const Value&)> set, const Value& value, const Value& restore)
        : m_Set(std::move(set))
        , m_Restore(restore)
    {
        m_Set(value);
    }
    ~ScopedSwitch() { m_Set(m_Restore); }
    ScopedSwitch(const ScopedSwitch&) = delete;
    ScopedSwitch& operator=(const ScopedSwitch&) = delete;

private:
    std::function<void(const Value&)> m_Set;
    Value m_Restore;
};

// A plain setter gives the value's type.
template <typename Argument, typename V1, typename V2>
ScopedSwitch(void (*)(Argument), V1, V2) -> ScopedSwitch<std::remove_cvref_t<Argument>>;
