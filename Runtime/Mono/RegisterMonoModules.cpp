/*
 * Holds the process-wide list of managed images and a table of native entry points that managed
 * "__Internal" imports resolve through. The first registration installs loader fallbacks with the
 * runtime: a library whose name contains the entry-point library name is answered with the table's
 * address as its handle, and symbols asked for on that handle come from the table. Each
 * registration also maps the "__Internal" import of its name to that library, so it has to happen
 * before scripts bind the import.
 */
#include "Runtime/Mono/RegisterMonoModules.h"

#include <map>

#include "Platform/Services/NativePlugins.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
// The library name the "__Internal" imports are mapped to; the runtime's loader fallback answers it.
constexpr const char* kEntryPointLibrary = "VezudNativeEntryPoints";
// Only its address matters; it is the marker handed out below.
const char s_Marker = 0;

std::vector<std::string>& Modules()
{
    static std::vector<std::string> modules;
    return modules;
}

typedef std::map<std::string, void*, std::less<std::string>,
                 STLAllocator<std::pair<const std::string, void*>, kMemMono>>
    EntryPointTable;

EntryPointTable& EntryPoints()
{
    static EntryPointTable table;
    return table;
}

bool s_FallbackInstalled = false;

// Returns the table's address as the library handle; any other name gives null with the error text
// left null.
void* LoadLibraryFallback(const char* name, int, char** error, void*)
{
    if (name != nullptr && std::string(name).find(kEntryPointLibrary) != std::string::npos)
        return &EntryPoints();
    if (error != nullptr)
        *error = nullptr;
    return nullptr;
}

void* SymbolFallback(void* handle, const char* name, char** error, void*)
{
    // Only the handle handed out above is searched, so symbols of any other library are never
    // found here.
    void* address = handle == &EntryPoints() ? LookupNativeEntryPoint(name) : nullptr;
    if (address == nullptr && error != nullptr)
        *error = nullptr;
    return address;
}
} // namespace

void RegisterNativeEntryPoint(const char* name, void* address)
{
    // The fallbacks are installed once, on the first registration.
    if (!s_FallbackInstalled)
    {
        mono_dl_fallback_register(&LoadLibraryFallback, &SymbolFallback, nullptr, nullptr);
        s_FallbackInstalled = true;
    }
    // A repeated name overwrites the earlier address.
    EntryPoints()[name] = address;
    mono_dllmap_insert(nullptr, "__Internal", name, kEntryPointLibrary, name);
}

void* LookupNativeEntryPoint(const char* name)
{
    // A null name is searched as an empty string rather than dereferenced.
    auto found = EntryPoints().find(name != nullptr ? name : "");
    return found != EntryPoints().end() ? found->second : nullptr;
}

int GetNativeEntryPointCount()
{
    return int(EntryPoints().size());
}

const std::vector<std::string>& GetRegisteredMonoModules()
{
    return Modules();
}

const void* GetRegisteredMonoModulesMarker()
{
    return &s_Marker;
}

void RegisterMonoModules()
{
    SetDirectEntryPointsEnabled(true);
    Modules() = {"Assembly-CSharp-firstpass",
                 "Assembly-CSharp",
                 "Assembly-VezudScript-firstpass",
                 "Assembly-VezudScript",
                 "Boo.Lang",
                 "System.Core",
                 "System.Xml",
                 "System",
                 "VezudEngine",
                 "mscorlib"};
// Registers each entry point of the two service lists under its own identifier as its name.
#define VEZUD_REGISTER_ENTRY_POINT(name) RegisterNativeEntryPoint(#name, reinterpret_cast<void*>(&name));
    VEZUD_DEVICE_SERVICE_ENTRY_POINTS(VEZUD_REGISTER_ENTRY_POINT)
    VEZUD_GAME_SERVICE_ENTRY_POINTS(VEZUD_REGISTER_ENTRY_POINT)
#undef VEZUD_REGISTER_ENTRY_POINT
}

void RegisterScriptClasses()
{
    // Only the script behaviour registers initialise and cleanup callbacks; the other two register
    // their class alone.
    RegisterClassLifecycleCallbacks(MonoBehaviour::GetClassIDStatic(), &MonoBehaviour::RegisterClass,
                                    &MonoBehaviour::InitializeClass, &MonoBehaviour::CleanupClass);
    RegisterClassLifecycleCallbacks(MonoScript::GetClassIDStatic(), &MonoScript::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(MonoManager::GetClassIDStatic(), &MonoManager::RegisterClass, nullptr, nullptr);
}
