/*
 * Runs the embedded scripting runtime and the managed side of the engine's data. StartMono sets
 * JIT options, search paths and hooks, then starts the root domain. A MonoManager read from data
 * then loads its listed assemblies in OnAfterLoad through ReloadAssembly. That step drops existing
 * managed instances and wrappers, loads the masked assemblies, maps native class IDs to managed
 * classes and vtables, caches common classes and methods, and pins the GUI window ID list.
 * InvokeMethod calls a managed method with at most one argument and falls back to a managed
 * invoker when the argument's type does not fit.
 */
#include "Runtime/Mono/MonoManager.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptException.h"
#include "Runtime/Mono/ScriptingBindingHooks.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Exported by the runtime without an installed header: the embedder's side of the thread-state switch.
extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackdata);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackdata);

namespace
{
// The first manager constructed; GetMonoManagerIfExists prefers the manager context's own manager
// over it.
MonoManager* s_MonoManager = nullptr;
// Allocated on the first StartMono and overwritten by later ones; IsSearchPath answers false while
// it is null.
std::vector<std::string>* s_SearchPaths = nullptr;
// Set only after the root domain and hooks are up; CleanupMono returns at once while it is false,
// so a second cleanup does nothing.
bool s_MonoRunning = false;

// Published for wrapper creation; sized to the class table.
MonoVTable** s_ClassIDToVTable = nullptr;
// Both values point into the publishing manager's m_VTables, and ClearLoadedState resets them only
// when that manager's storage is the one published.
int s_ClassIDToVTableCount = 0;

constexpr const char* kRootDomainName = "Vezud Root Domain";
// The runtime version the data names; the installed runtime serves only the 4.x profile.
[[maybe_unused]] constexpr const char* kRequestedRuntimeVersion = "v2.0.50727";
// The version string passed to mono_jit_init_version when the root domain is created.
constexpr const char* kRuntimeVersion = "v4.0.30319";

// A file name from data must stay inside the managed folder: no separators, no parent references.
bool IsPlainFileName(const std::string& name)
{
    // For example "Game.dll" passes, while "../Game.dll" and "sub/Game.dll" fail.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool ReadWholeFile(const std::string& path, std::vector<char, STLAllocator<char, kMemSTLTemp>>& buffer)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // The size comes from seeking to the end, and a negative tellg result is rejected before the
    // buffer is resized.
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    if (size < 0)
        return false;
    file.seekg(0, std::ios::beg);
    buffer.resize(size_t(size));
    // An empty file succeeds without attempting a read.
    return size == 0 || bool(file.read(buffer.data(), size));
}

bool CanOpenFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return bool(file);
}

// The platform-assembly test of the assembly load hook: assemblies from the search paths are the platform's.
void AssemblyLoadHook(MonoAssembly* assembly, void*)
{
    MonoImage* image = mono_assembly_get_image(assembly);
    const char* fileName = image != nullptr ? mono_image_get_filename(image) : nullptr;
    if (fileName == nullptr)
        return;
    std::string path = fileName;
    ConvertBackslashesToSlashes(path);
    // The file's directory, with slashes normalized, is compared as an exact string, so a search
    // path only matches when it is written the same way.
    if (IsSearchPath(DeleteLastPathNameComponent(path)))
        ConsolePrintf("Platform assembly: %s (this message is harmless)\n", fileName);
    else
        ConsolePrintf("Non platform assembly: %s (this message is harmless)\n", fileName);
}

void UnhandledExceptionHook(MonoObject* exception, void*)
{
    LogScriptException(exception, 0, "Unhandled exception: ");
}

MonoClass* EngineClassInImage(MonoImage* image, const char* nameSpace, const char* className)
{
    return image != nullptr ? mono_class_from_name(image, nameSpace, className) : nullptr;
}

struct FindClassContext
{
    const char* nameSpace;
    const char* className;
    MonoClass* found;
};

void FindClassInAssembly(void* assembly, void* userData)
{
    FindClassContext* context = static_cast<FindClassContext*>(userData);
    MonoImage* image = mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    // No early exit: when several assemblies define the class, the last one visited wins.
    if (MonoClass* klass = EngineClassInImage(image, context->nameSpace, context->className))
        context->found = klass;
}
} // namespace

// ---- ScriptingManager --------------------------------------------------------------------------

ScriptingManager::ScriptingManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    // Zeroing sets every cached class and method pointer to null, which the lookups treat as
    // absent.
    std::memset(&m_CommonClasses, 0, sizeof(m_CommonClasses));
}

ScriptingManager::~ScriptingManager() = default;

MonoClass* ScriptingManager::GetScriptingClassForClassID(int classID) const
{
    // Negative or out-of-range IDs give null instead of indexing past the table.
    return classID >= 0 && size_t(classID) < m_ClassTable.size() ? m_ClassTable[classID] : nullptr;
}

int ScriptingManager::ClassIDForScriptingClass(MonoClass* klass) const
{
    if (klass == nullptr)
        return -1;
    // Several IDs can map to the same ancestor class, and the linear scan returns the lowest of
    // them.
    for (size_t i = 0; i < m_ClassTable.size(); ++i)
    {
        if (m_ClassTable[i] == klass)
            return int(i);
    }
    return -1;
}

void ScriptingManager::RebuildClassTables()
{
    std::vector<int> classIDs;
    // The table is sized by the highest derived ID, so IDs absent from the list keep null.
    FindDerivedClasses(Object::GetClassIDStatic(), classIDs, false);
    int highest = -1;
    for (int classID : classIDs)
        highest = std::max(highest, classID);
    // The table is reset before the engine Object lookup, so a missing VezudEngine.Object leaves
    // every entry null.
    m_ClassTable.assign(size_t(highest + 1), nullptr);

    MonoClass* engineObject = MonoManager::FindClassInLoadedAssemblies("VezudEngine", "Object");
    if (engineObject == nullptr)
        return;
    for (int classID : classIDs)
    {
        // The nearest ancestor with a managed class of the same name, at worst VezudEngine.Object.
        for (int current = classID;; current = ClassIDToBaseClassID(current))
        {
            const std::string& name = ClassIDToName(current);
            MonoClass* klass = MonoManager::FindClassInLoadedAssemblies("VezudEngine", name.c_str());
            if (klass == nullptr)
                klass = MonoManager::FindClassInLoadedAssemblies("VezudEditor", name.c_str());
            // A class with a matching name that is not an engine object is ignored, and the walk
            // moves on to the base class.
            if (klass != nullptr && (klass == engineObject || mono_class_is_subclass_of(klass, engineObject, true)))
            {
                m_ClassTable[classID] = klass;
                break;
            }
            // The walk stops once class ID 0 has been checked, leaving the entry null if nothing
            // up to it matched.
            if (current == 0)
                break;
        }
    }
}

template <class Match> MonoScript* ScriptingManager::FindScriptWhere(Match match)
{
    for (ScriptSet::iterator i = m_Scripts.begin(); i != m_Scripts.end();)
    {
        // Scripts are kept by instance ID; entries whose object no longer exists are erased during
        // the search, so a search can shrink m_Scripts.
        MonoScript* script = PPtr<MonoScript>(*i).Get();
        if (script == nullptr)
        {
            // erase returns the next iterator, which keeps the loop valid.
            i = m_Scripts.erase(i);
            continue;
        }
        // The first match in iteration order is returned, and stale entries after it stay until a
        // later search reaches them.
        if (match(*script))
            return script;
        ++i;
    }
    return nullptr;
}

void ScriptingManager::RegisterScript(MonoScript* script)
{
    if (script != nullptr)
        m_Scripts.insert(script->GetInstanceID());
}

MonoScript* ScriptingManager::FindScriptByClassName(const std::string& name)
{
    return FindScriptWhere([&](const MonoScript& script) { return script.GetScriptClassName() == name; });
}

MonoScript* ScriptingManager::FindScriptByClass(MonoClass* klass)
{
    return FindScriptWhere([&](const MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* ScriptingManager::FindScript(const std::string& className, const std::string& nameSpace,
                                         const std::string& assemblyName)
{
    return FindScriptWhere(
        [&](const MonoScript& script)
        {
            // All three strings must match exactly.
            return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
                   script.GetAssemblyName() == assemblyName;
        });
}

// ---- MonoManager -------------------------------------------------------------------------------

IMPLEMENT_OBJECT_CLASS(MonoManager)

MonoManager::MonoManager(MemoryLabel label, ObjectCreationMode mode)
    : ScriptingManager(label, mode)
{
    // A second manager (one read for inspection or built as data) leaves the running one in place.
    if (s_MonoManager == nullptr)
        s_MonoManager = this;
}

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    // Version 2 writes the script IDs as a list of PPtrs under the type name "set".
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    std::vector<PPtr<MonoScript>> scripts;
    // On write the IDs become PPtrs; on read or PPtr remapping the list replaces the set, so
    // remapped IDs land back in m_Scripts.
    if (!transfer.IsReading())
        for (SInt32 instanceID : m_Scripts)
            scripts.push_back(PPtr<MonoScript>(instanceID));
    transfer.TransferWithTypeString(scripts, "m_Scripts", "set");
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        m_Scripts.clear();
        for (const PPtr<MonoScript>& script : scripts)
            m_Scripts.insert(script.GetInstanceID());
    }
    // The position of each name is its assembly index: image 0 must load for ReloadAssembly to
    // succeed, and GetEngineClass searches only there.
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

MonoManager::~MonoManager()
{
    // Read before the state is cleared, so that only the running manager removes the log entry
    // callback.
    const bool running = GetMonoManagerIfExists() == this;
    ClearLoadedState();
    if (running)
        SetLogEntryCallback(nullptr, false);
    // A second manager leaves s_MonoManager pointing at the first one.
    if (s_MonoManager == this)
        s_MonoManager = nullptr;
}

MonoManager* GetMonoManagerIfExists()
{
    // The manager of the context once the global managers are loaded, else the first one made.
    GameManager* manager = ManagerAtIndex(ManagerContext::kMonoManager);
    // The class ID must match exactly; anything else in that slot falls back to s_MonoManager.
    if (manager != nullptr && manager->GetClassID() == MonoManager::GetClassIDStatic())
        return static_cast<MonoManager*>(manager);
    return s_MonoManager;
}

MonoManager& GetMonoManager()
{
    // Dereferences without a check, so callers must know that a manager exists.
    return *GetMonoManagerIfExists();
}

ScriptingManager* GetScriptingManager()
{
    return GetMonoManagerIfExists();
}

bool IsMonoRunning()
{
    return s_MonoRunning;
}

bool IsSearchPath(const std::string& path)
{
    if (s_SearchPaths == nullptr)
        return false;
    for (const std::string& searchPath : *s_SearchPaths)
        if (searchPath == path)
            return true;
    return false;
}

MonoVTable* GetScriptingVTableForClassID(int classID)
{
    // Before any reload, or after the publishing manager clears its tables, the count is 0 and
    // every ID gives null.
    return classID >= 0 && classID < s_ClassIDToVTableCount ? s_ClassIDToVTable[classID] : nullptr;
}

namespace
{
// The runtime hands the embedding thread back GC-safe, and setting the main thread takes the collector's lock
// without switching: that aborts when another runtime thread holds the lock, so it runs GC-unsafe. The runtime
// copies the stack between its frames and the region marker on each switch; the frame holding the marker carries
// no sanitizer redzones for it to read.
__attribute__((noinline, no_sanitize("address"))) void SetMainScriptingThread()
{
    void* stackdata = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackdata);
    mono_thread_set_main(mono_thread_current());
    mono_threads_exit_gc_unsafe_region(cookie, &stackdata);
}

} // namespace

bool MonoManager::StartMono(const std::vector<std::string>& searchPaths, const std::string& configDirectory)
{
    for (size_t i = 0; i < searchPaths.size(); ++i)
        ConsolePrintf("Mono path[%d] = '%s'\n", int(i), searchPaths[i].c_str());
    (void)configDirectory;

    // Float arithmetic in double, rounded where it is stored (the JIT's default computes in single precision).
    static char option[] = "--optimize=-float32";
    // mono_jit_parse_options takes a mutable argv, hence the static char array.
    char* options[] = {option};
    mono_jit_parse_options(1, options);
    // Collections stop every attached thread by signal, whatever it is doing: a loading or callback thread that
    // waits in native code while attached would otherwise never reach the collector's safe point.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 0);

    // A system runtime: its own class libraries and configuration; the managed folder only adds our assemblies.
    mono_set_dirs(nullptr, nullptr);
    mono_config_parse(nullptr);
    std::string joined;
    for (size_t i = 0; i < searchPaths.size(); ++i)
        joined += (i != 0 ? ":" : "") + searchPaths[i];
    mono_set_assemblies_path(joined.c_str());

    // Allocated once; later starts only replace its contents.
    if (s_SearchPaths == nullptr)
        s_SearchPaths = VEZUD_NEW(std::vector<std::string>, kMemMono)();
    *s_SearchPaths = searchPaths;

    // File and line in managed stack traces come from the debug symbols loaded beside each assembly.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    // The runtime's own handlers come first; the test framework and the window layer may install theirs.
    mono_set_signal_chaining(true);

    MonoDomain* domain = mono_jit_init_version(kRootDomainName, kRuntimeVersion);
    // On failure s_MonoRunning stays false, so CleanupMono then returns at once.
    if (domain == nullptr)
        return false;
    // Runs after the domain exists, since it needs the current thread's runtime thread object.
    SetMainScriptingThread();
    // Every host call passes an exception slot; this logs what escapes a runtime thread before it ends.
    mono_install_unhandled_exception_hook(&UnhandledExceptionHook, nullptr);
    mono_install_assembly_load_hook(&AssemblyLoadHook, nullptr);
    InstallScriptingGCHandles();
    s_MonoRunning = true;

    // Without bindings an error is logged, but the runtime still counts as started and true is
    // returned.
    if (const ScriptingBindingHooks* bindings = GetScriptingBindingHooks())
        bindings->registerInternalCalls();
    else
        ErrorString("The scripting runtime started without its bindings: no internal call is registered");
    return true;
}

void CleanupMono()
{
    if (!s_MonoRunning)
        return;
    // The log callback and the GC handle hooks are removed before shutdown, so later logging or
    // object destruction does not call into the runtime.
    SetLogEntryCallback(nullptr, false);
    // Objects destroyed after this point have no handles left to free.
    SetScriptingGCHandleHooks(nullptr);
    mono_runtime_set_shutting_down();
    mono_jit_cleanup(mono_get_root_domain());
    s_MonoRunning = false;
}

std::string MonoManager::GetAssemblyPath(int index) const
{
    // Out-of-range indices give an empty path; a valid index gives e.g. "Managed/Game.dll",
    // relative to the data folder.
    if (index < 0 || size_t(index) >= m_AssemblyNames.size())
        return std::string();
    return "Managed/" + m_AssemblyNames[index];
}

int MonoManager::GetAssemblyIndexFromName(const std::string& name) const
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (m_AssemblyNames[i] == name)
            return int(i);
    return -1;
}

int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    for (size_t i = 0; i < m_LoadedImages.size(); ++i)
        if (m_LoadedImages[i] == image)
            return int(i);
    return -1;
}

MonoImage* MonoManager::GetLoadedImage(int index) const
{
    return index >= 0 && size_t(index) < m_LoadedImages.size() ? m_LoadedImages[index] : nullptr;
}

// Index 0 is set without checks and index 1 never; from 2 on, an index is set only for a plain
// name whose file opens. Names {E, X, G, H} with only G's file present give {true, false, true,
// false}.
std::vector<bool> MonoManager::BuildAssemblyMask() const
{
    std::vector<bool> mask(m_AssemblyNames.size(), false);
    for (size_t i = 0; i < mask.size(); ++i)
    {
        if (i == 0)
            mask[i] = true;
        else if (i >= 2)
            mask[i] = IsPlainFileName(m_AssemblyNames[i]) && CanOpenFile(m_DataFolder + "/" + GetAssemblyPath(int(i)));
    }
    return mask;
}

void MonoManager::OnAfterLoad(int /*mode*/)
{
    // A manager read from the main data resolves its assemblies in the player's data folder: the current
    // directory once the engine has started, else the bundle's.
    if (m_DataFolder.empty())
        m_DataFolder = !GetCurrentDirectory().empty() ? GetCurrentDirectory() : GetDataPath();
    ReloadAssembly(BuildAssemblyMask());
}

void MonoManager::ClearLoadedState()
{
    m_LoadedImages.clear();
    m_ClassTable.clear();
    // Only the tables this manager published: a manager that never loaded leaves the running one's alone.
    if (s_ClassIDToVTable != nullptr && s_ClassIDToVTable == m_VTables.data())
    {
        s_ClassIDToVTable = nullptr;
        s_ClassIDToVTableCount = 0;
    }
    m_VTables.clear();
    std::memset(&m_CommonClasses, 0, sizeof(m_CommonClasses));
    m_EndGUIFromException = nullptr;
    // Unpins the window ID list and zeroes the handle, so the GUI windows step then finds no list.
    ReleasePinnedScriptingObject(&m_IDListHandle);
}

void MonoManager::LoadAssemblies(const std::vector<bool>& mask)
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        // Unmasked entries are set to null rather than removed, so indices keep matching
        // m_AssemblyNames; names beyond a short mask stay unloaded.
        if (i >= mask.size() || !mask[i])
        {
            if (i < m_LoadedImages.size())
                m_LoadedImages[i] = nullptr;
            continue;
        }
        // The slot grows only when needed and is set to null first, so any failure below leaves it
        // null.
        if (m_LoadedImages.size() < i + 1)
            m_LoadedImages.resize(i + 1, nullptr);
        m_LoadedImages[i] = nullptr;

        std::string relative = GetAssemblyPath(int(i));
        // A bad name leaves its slot null, and ReloadAssembly later reports that index as failed.
        if (!IsPlainFileName(m_AssemblyNames[i]))
        {
            ErrorString(
                Format("Assembly name '%s' is not a file name inside the Managed folder", m_AssemblyNames[i].c_str()));
            continue;
        }
        std::string path = m_DataFolder + "/" + relative;
        std::vector<char, STLAllocator<char, kMemSTLTemp>> buffer;
        if (!ReadWholeFile(path, buffer))
            continue;

        MonoImageOpenStatus status = MONO_IMAGE_OK;
        // need_copy is true, so the runtime keeps its own copy and the temporary buffer can go at
        // the end of this iteration.
        MonoImage* image = mono_image_open_from_data_with_name(buffer.data(), UInt32(buffer.size()), true, &status,
                                                               false, path.c_str());
        if (status != MONO_IMAGE_OK || image == nullptr)
        {
            ConsolePrintf("Failed loading assembly %s\n", relative.c_str());
            continue;
        }
        // Debug symbols beside the assembly give file and line in stack traces.
        std::vector<char, STLAllocator<char, kMemSTLTemp>> symbols;
        // A missing or empty .mdb is skipped, and the assembly loads without file and line
        // information.
        if (ReadWholeFile(path + ".mdb", symbols) && !symbols.empty())
            mono_debug_open_image_from_memory(image, reinterpret_cast<const mono_byte*>(symbols.data()),
                                              int(symbols.size()));

        ConsolePrintf("Loading %s into Vezud Child Domain\n", path.c_str());
        // The stored image is the assembly's own image, which GetAssemblyIndexFromImage and the
        // class lookups compare against.
        MonoAssembly* assembly = mono_assembly_load_from_full(image, path.c_str(), &status, false);
        if (status == MONO_IMAGE_OK && assembly != nullptr)
            m_LoadedImages[i] = mono_assembly_get_image(assembly);
        else
            ConsolePrintf("Failed loading assembly '%s'\n", relative.c_str());
    }
}

int MonoManager::ReloadAssembly(const std::vector<bool>& mask)
{
    ConsolePrintf("Begin MonoManager ReloadAssembly\n");
    auto start = std::chrono::steady_clock::now();

    // Images already loaded mean an earlier reload; this is logged, but the reload goes on.
    if (!m_LoadedImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    // Managed instances and wrappers are released before loading, so no native object keeps a
    // managed object from the old load.
    std::vector<Object*> behaviours;
    Object::FindAllDerivedObjectPointers(MonoBehaviour::GetClassIDStatic(), &behaviours, false);
    for (Object* behaviour : behaviours)
        static_cast<MonoBehaviour*>(behaviour)->ReleaseMonoInstance();
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(Object::GetClassIDStatic(), &objects, false);
    for (Object* object : objects)
        if (object->GetManagedWrapper() != nullptr)
            object->SetManagedWrapper(nullptr);

    // The cached classes are cleared first, so a failed load cannot leave stale pointers behind.
    std::memset(&m_CommonClasses, 0, sizeof(m_CommonClasses));
    m_EndGUIFromException = nullptr;
    LoadAssemblies(mask);

    bool failed = false;
    for (size_t i = 0; i < mask.size(); ++i)
    {
        // Only masked-in indices that ended with a null image count as failures; each is logged,
        // and loading carries on.
        if (!mask[i] || (i < m_LoadedImages.size() && m_LoadedImages[i] != nullptr))
            continue;
        std::string message = "Loading script assembly \"" + GetAssemblyPath(int(i)) + "\" failed!";
        LogStringWithLocation(message, 0, __FILE__, __LINE__, LogMode::kScriptingManagerError, GetInstanceID(), 0);
        failed = true;
    }

    // A collection of the oldest generation runs after the old instances were released.
    mono_gc_collect(mono_gc_max_generation());

    // Without image 0 nothing can be set up: all loaded state is cleared and 2 is returned.
    if (m_LoadedImages.empty() || m_LoadedImages[0] == nullptr)
    {
        ClearLoadedState();
        return 2;
    }

    RebuildClassTables();
    OnAssembliesLoaded();
    // Each check reports an error if any MonoBehaviour or MonoScript object exists after the
    // reload.
    if (Object::FindAllDerivedObjects(MonoBehaviour::GetClassIDStatic(), nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(MonoScript::GetClassIDStatic(), nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");

    // The in-game windows' control IDs: the GUI state's list behind a pinned managed object.
    ReleasePinnedScriptingObject(&m_IDListHandle);
    // Pinned again on every reload because the ID list class comes from the assemblies just
    // loaded.
    m_IDListHandle = NewPinnedScriptingObject(&GUIEventManagerInstance().GetWindowIDList(), m_CommonClasses.idList);

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ConsolePrintf("- Completed reload, in %6.3f seconds\n", seconds);
    // 0 means every masked assembly loaded, and 1 means at least one failed while image 0 loaded.
    return failed ? 1 : 0;
}

void MonoManager::RebuildClassTables()
{
    ScriptingManager::RebuildClassTables();
    MonoDomain* domain = mono_domain_get();
    // One vtable per table slot, null where no managed class maps.
    m_VTables.assign(m_ClassTable.size(), nullptr);
    for (size_t i = 0; i < m_ClassTable.size(); ++i)
        if (m_ClassTable[i] != nullptr)
            m_VTables[i] = mono_class_vtable(domain, m_ClassTable[i]);
    // Published after assign, since assign can reallocate and move the storage.
    s_ClassIDToVTable = m_VTables.data();
    s_ClassIDToVTableCount = int(m_VTables.size());
}

MonoObject* MonoManager::NewScriptingObject(MonoClass* klass)
{
    return klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
}

MonoClass* MonoManager::GetMonoClassInAnyImage(const char* className, const char* nameSpace) const
{
    // The first loaded image containing the class wins; null images are skipped by
    // EngineClassInImage.
    for (MonoImage* image : m_LoadedImages)
        if (MonoClass* klass = EngineClassInImage(image, nameSpace, className))
            return klass;
    return nullptr;
}

MonoClass* MonoManager::GetMonoClassFromAssembly(const char* className, const char* nameSpace,
                                                 const char* assemblyName) const
{
    MonoImage* image = nullptr;
    int index = GetAssemblyIndexFromName(assemblyName);
    // A name from this manager's list uses its own slot, even one that failed to load; any other
    // name is looked up among the assemblies the runtime has already loaded.
    if (index >= 0)
    {
        if (size_t(index) >= m_LoadedImages.size())
            return nullptr;
        image = m_LoadedImages[index];
    }
    else
    {
        MonoAssemblyName* name = mono_assembly_name_new(assemblyName);
        if (name == nullptr)
            return nullptr;
        MonoAssembly* assembly = mono_assembly_loaded(name);
        mono_assembly_name_free(name);
        image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
    }
    return EngineClassInImage(image, nameSpace, className);
}

MonoClass* MonoManager::GetEngineClass(const char* className, bool optional) const
{
    // Searches image 0 only, unlike GetEngineMethodQuiet, which searches every loaded image.
    MonoClass* klass = EngineClassInImage(GetLoadedImage(0), "VezudEngine", className);
    if (klass == nullptr && !optional)
        ErrorString(Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", className));
    return klass;
}

MonoMethod* MonoManager::GetEngineMethodQuiet(const char* className, const char* methodName) const
{
    MonoClass* klass = GetMonoClassInAnyImage(className, "VezudEngine");
    // A count of -1 accepts any parameter count, so overloads are told apart by name alone.
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* MonoManager::GetEngineMethod(const char* className, const char* methodName) const
{
    MonoMethod* method = GetEngineMethodQuiet(className, methodName);
    if (method == nullptr)
        ErrorString(Format("Mono Class %s and method %s couldn't be found! This might lead to random crashes later on!",
                           className, methodName));
    return method;
}

MonoMethod* MonoManager::FindEngineOrEditorMethod(const char* className, const char* methodName) const
{
    // The first namespace in which the class is found decides, even if that class lacks the
    // method.
    MonoClass* klass = GetMonoClassInAnyImage(className, "VezudEngine");
    if (klass == nullptr)
        klass = GetMonoClassInAnyImage(className, "VezudEditor");
    if (klass == nullptr)
        klass = GetMonoClassInAnyImage(className, "VezudEditorInternal");
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoClass* MonoManager::FindClassInLoadedAssemblies(const char* nameSpace, const char* className)
{
    FindClassContext context = {nameSpace, className, nullptr};
    // Searches every assembly the runtime has loaded rather than m_LoadedImages, so
    // RebuildClassTables can use it on any loaded assembly.
    mono_assembly_foreach(&FindClassInAssembly, &context);
    return context.found;
}

UInt32 MonoManager::NewPinnedScriptingObject(void* nativeRecord, MonoClass* klass)
{
    MonoObject* object = NewScriptingObject(klass);
    if (object == nullptr)
        return 0;
    // The default constructor runs before the native record is stored, so the constructor cannot
    // overwrite the pointer.
    mono_runtime_object_init(object);
    SetFirstFieldPointer(object, nativeRecord);
    // The handle is pinned: the object stays alive and in place until
    // ReleasePinnedScriptingObject, and 0 means no object was made.
    return mono_gchandle_new(object, true);
}

void MonoManager::ReleasePinnedScriptingObject(UInt32* handle)
{
    if (handle == nullptr || *handle == 0)
        return;
    // The native pointer is cleared before the handle is freed, so managed code still holding the
    // object no longer reaches the record.
    if (MonoObject* object = mono_gchandle_get_target(*handle))
        SetFirstFieldPointer(object, nullptr);
    mono_gchandle_free(*handle);
    *handle = 0;
}

void MonoManager::OnAssembliesLoaded()
{
    CommonScriptingClasses& c = m_CommonClasses;
    MonoImage* corlib = mono_get_corlib();
    // engine and method log an error when nothing is found, while optional and quiet stay silent,
    // so only the latter may leave null without a message.
    auto engine = [this](const char* name) { return GetEngineClass(name); };
    auto optional = [this](const char* name) { return GetEngineClass(name, true); };
    auto core = [corlib](const char* nameSpace, const char* name)
    { return mono_class_from_name(corlib, nameSpace, name); };
    auto method = [this](const char* klass, const char* name) { return GetEngineMethod(klass, name); };
    auto quiet = [this](const char* klass, const char* name) { return GetEngineMethodQuiet(klass, name); };
    // The GameCenter classes sit in a nested namespace, so they are looked up in every loaded
    // image under that full namespace.
    const char* gameCenter = "VezudEngine.SocialPlatforms.GameCenter";

    c.monoBehaviour = engine("MonoBehaviour");
    c.component = engine("Component");
    c.scriptableObject = engine("ScriptableObject");
    c.vector2 = engine("Vector2");
    c.vector3 = engine("Vector3");
    c.vector4 = engine("Vector4");
    c.rect = engine("Rect");
    c.quaternion = engine("Quaternion");
    c.matrix4x4 = engine("Matrix4x4");
    c.bounds = engine("Bounds");
    c.resolution = engine("Resolution");
    c.particle = engine("Particle");
    c.color = engine("Color");
    c.color32 = engine("Color32");
    c.raycastHit = optional("RaycastHit");
    c.animationState = optional("AnimationState");
    c.collider = optional("Collider");
    c.camera = engine("Camera");
    c.renderTexture = engine("RenderTexture");
    c.layerMask = engine("LayerMask");
    c.serializeField = engine("SerializeField");
    c.enumClass = mono_get_enum_class();
    c.iEnumerator = core("System.Collections", "IEnumerator");
    c.uInt16 = core("System", "UInt16");
    c.uInt32 = core("System", "UInt32");
    c.int16 = core("System", "Int16");
    c.int32 = core("System", "Int32");
    c.byteClass = core("System", "Byte");
    c.string = core("System", "String");
    c.floatSingle = core("System", "Single");
    c.floatDouble = core("System", "Double");
    c.waitForSeconds = engine("WaitForSeconds");
    c.waitForFixedUpdate = engine("WaitForFixedUpdate");
    c.waitForEndOfFrame = engine("WaitForEndOfFrame");
    c.assetBundleCreateRequest = engine("AssetBundleCreateRequest");
    c.www = optional("WWW");
    c.mesh = optional("Mesh");
    c.coroutine = engine("Coroutine");
    c.collision = optional("Collision");
    c.contactPoint = optional("ContactPoint");
    c.controllerColliderHit = optional("ControllerColliderHit");
    c.event = engine("Event");
    c.engineObject = engine("Object");
    c.hideInInspector = engine("HideInInspector");
    c.serializePrivateVariables = engine("SerializePrivateVariables");
    c.rpc = optional("RPC");
    c.hostData = optional("HostData");
    c.bitStream = optional("BitStream");
    c.networkPlayer = optional("NetworkPlayer");
    c.networkViewID = optional("NetworkViewID");
    c.networkMessageInfo = optional("NetworkMessageInfo");
    c.guiStyle = engine("GUIStyle");
    c.animationCurve = engine("AnimationCurve");
    c.keyframe = engine("Keyframe");
    c.boneWeight = engine("BoneWeight");
    c.invokeMember = method("ScriptMethodInvoker", "InvokeMember");
    c.invokeStatic = method("ScriptMethodInvoker", "InvokeStatic");
    c.getRequiredComponents = method("AttributeHelperEngine", "GetRequiredComponents");
    c.checkIsEditorScript = method("AttributeHelperEngine", "CheckIsEditorScript");
    c.extractStackTrace = method("StackTraceUtility", "ExtractStackTrace");
    c.extractStringFromException = method("StackTraceUtility", "ExtractStringFromExceptionInternal");
    c.postprocessStacktrace = method("StackTraceUtility", "PostprocessStacktrace");
    c.callLogCallback = method("Application", "CallLogCallback");
    c.cullAllTerrains = quiet("Terrain", "CullAllTerrains");
    c.cullAllTerrainsShadowCaster = quiet("Terrain", "CullAllTerrainsShadowCaster");
    c.detailPrototype = optional("DetailPrototype");
    c.treePrototype = optional("TreePrototype");
    c.treeInstance = optional("TreeInstance");
    c.splatPrototype = optional("SplatPrototype");
    c.animationEvent = engine("AnimationEvent");
    c.assetBundleRequest = engine("AssetBundleRequest");
    c.asyncOperation = engine("AsyncOperation");
    c.cacheIndex = engine("CacheIndex");
    c.cachedFile = optional("CachedFile");
    c.idList = engine("IDList");
    c.eventAgain = engine("Event");
    c.imageEffectOpaque = engine("ImageEffectOpaque");
    c.imageEffectTransformsToLDR = engine("ImageEffectTransformsToLDR");
    c.setBeginGUIArguments = quiet("GUIUtility", "SetBeginGUIArguments");
    c.beginGUI = quiet("GUIUtility", "BeginGUI");
    c.endGUI = quiet("GUIUtility", "EndGUI");
    m_EndGUIFromException = quiet("GUIUtility", "EndGUIFromException");
    c.beginTabControlSearch = quiet("GUIUtility", "BeginTabControlSearch");
    c.endTabControlSearch = quiet("GUIUtility", "EndTabControlSearch");
    c.getKeyboardControl = method("GUIUtility", "Internal_GetKeyboardControl");
    c.setKeyboardControl = method("GUIUtility", "Internal_SetKeyboardControl");
    c.beginWindows = quiet("GUI", "BeginWindows");
    c.endWindows = quiet("GUI", "EndWindows");
    // The one-dimensional float array class, built only when System.Single was found.
    c.floatSingleArray = c.floatSingle != nullptr ? mono_array_class_get(c.floatSingle, 1) : nullptr;
    c.gameCenterPlatform = GetMonoClassInAnyImage("GameCenterPlatform", gameCenter);
    c.gcScoreData = GetMonoClassInAnyImage("GcScoreData", gameCenter);
    c.gcAchievementData = GetMonoClassInAnyImage("GcAchievementData", gameCenter);
    c.gcAchievementDescriptionData = GetMonoClassInAnyImage("GcAchievementDescriptionData", gameCenter);
    c.gcUserProfileData = GetMonoClassInAnyImage("GcUserProfileData", gameCenter);

    // The object layout is set up before anything below reads instance IDs or native pointers from
    // managed objects.
    if (c.engineObject != nullptr && !SetupScriptingObjectLayout(c.engineObject))
        ErrorString("VezudEngine.Object lacks its instance ID or native pointer field");

    // The class library's console output goes to the log from here on.
    if (MonoMethod* initClassLibrary = GetEngineMethod("ClassLibraryInitializer", "Init"))
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(initClassLibrary, nullptr, nullptr, &exception);
        if (exception != nullptr)
            LogScriptException(exception, 0);
    }

    // A non-empty folder gets a trailing slash, e.g. "/data" becomes "/data/"; it is then set both
    // natively and in the managed stack-trace helper.
    std::string folder = m_DataFolder;
    if (!folder.empty())
        folder += "/";
    SetScriptingProjectFolder(folder);
    MonoMethod* setProjectFolder = GetEngineMethod("StackTraceUtility", "SetProjectFolder");
    if (setProjectFolder == nullptr)
        return;
    void* arguments[] = {CreateScriptingStringFromString(folder)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(setProjectFolder, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogScriptException(exception, 0);
}

// ---- calls ---------------------------------------------------------------------------------------

namespace
{
// The static bit of the method attribute flags defined by ECMA-335.
constexpr int kMethodAttributeStatic = 0x0010;
} // namespace

MonoObject* MonoManager::InvokeMethod(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument,
                                      const Object* logObject)
{
    // The log object's ID ties the messages to it, and is 0 when there is none.
    SInt32 logID = logObject != nullptr ? logObject->GetInstanceID() : 0;
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return nullptr;
    }
    UInt32 implementationFlags = 0;
    // Instance methods need an instance and take their class from it, overriding klass; static
    // methods need a class and drop the instance.
    bool isStatic = (mono_method_get_flags(method, &implementationFlags) & kMethodAttributeStatic) != 0;
    if (!isStatic)
    {
        if (instance == nullptr)
        {
            VEZUD_LOG_AT(
                Format("Failed to call function %s because the instance was null", mono_method_get_name(method)),
                LogMode::kError, logID);
            return nullptr;
        }
        klass = mono_object_get_class(instance);
    }
    else
    {
        if (klass == nullptr)
        {
            ErrorString(Format("Failed to call function %s because the class was null", mono_method_get_name(method)));
            return nullptr;
        }
        instance = nullptr;
    }

    MonoMethodSignature* signature = mono_method_signature(method);
    int parameterCount = int(mono_signature_get_param_count(signature));
    MonoObject* exception = nullptr;
    MonoObject* result = nullptr;
    // A method with no parameters is called without the argument, even if one was given.
    if (parameterCount == 0)
        result = mono_runtime_invoke(method, instance, nullptr, &exception);
    else if (parameterCount != 1 || argument == nullptr)
    {
        // More than one parameter, or a single parameter without an argument, is rejected; e.g.
        // TakeTwo with one argument logs 1 against 2.
        LogArgumentCountMismatch(method, klass, argument, parameterCount, logID);
        return nullptr;
    }
    else
    {
        void* value = nullptr;
        // A direct fit passes the converted value. Otherwise the managed invoker picks the method
        // by name and its binder converts, e.g. an int passed for a float.
        if (ArgumentFitsParameter(FirstParameterType(signature), argument, &value))
        {
            void* arguments[] = {value};
            result = mono_runtime_invoke(method, instance, arguments, &exception);
        }
        else if (!isStatic)
        {
            void* arguments[] = {instance, CreateScriptingString(mono_method_get_name(method)), argument};
            // InvokeMember gets the instance, the method name and the boxed argument as it was
            // given.
            result = mono_runtime_invoke(m_CommonClasses.invokeMember, nullptr, arguments, &exception);
        }
        else
        {
            void* arguments[] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)),
                                 CreateScriptingString(mono_method_get_name(method)), argument};
            result = mono_runtime_invoke(m_CommonClasses.invokeStatic, nullptr, arguments, &exception);
        }
    }
    if (exception != nullptr)
    {
        // The exception is tied to the managed object's own instance ID when it is an engine
        // Object and the layout has an ID field; otherwise it goes to the log object.
        SInt32 instanceID = instance != nullptr && GetScriptingObjectLayout().instanceIDOffset >= 0 &&
                                    m_CommonClasses.engineObject != nullptr &&
                                    mono_object_isinst(instance, m_CommonClasses.engineObject) != nullptr
                                ? GetInstanceIDFromScriptingObject(instance)
                                : logID;
        LogScriptException(exception, instanceID);
        // The exception is logged here, and the caller gets null, just as for a call that was
        // rejected.
        return nullptr;
    }
    return result;
}
