#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoIncludes.h"

class MonoScript;

// The scripting manager: names the script assemblies and the scripts of the build, loads the assemblies
// when it is loaded, and holds the tables the scripting host reads.
class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // Class table: one managed class per native class ID.
    virtual void RebuildClassTables();
    virtual MonoObject* NewScriptingObject(MonoClass* klass) = 0;

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    MonoClass* GetScriptingClassForClassID(int classID) const;
    // The native class ID a managed class stands for; -1 when none.
    int ClassIDForScriptingClass(MonoClass* klass) const;

    // Script registry, walked in instance-ID order; entries whose script is gone are erased on the way.
    void RegisterScript(MonoScript* script);
    MonoScript* FindScriptByClassName(const std::string& name);
    MonoScript* FindScriptByClass(MonoClass* klass);
    MonoScript* FindScript(const std::string& className, const std::string& nameSpace, const std::string& assemblyName);
    size_t GetScriptCount() const { return m_Scripts.size(); }

protected:
    template <class Match> MonoScript* FindScriptWhere(Match match);

    typedef std::set<SInt32, std::less<SInt32>, STLAllocator<SInt32, kMemScriptManager>> ScriptSet;
    ScriptSet m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    std::vector<MonoClass*, STLAllocator<MonoClass*, kMemScriptManager>> m_ClassTable;
};

class MonoManager : public ScriptingManager
{
    DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager, 116, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    MonoManager(MemoryLabel label, ObjectCreationMode mode);
    ~MonoManager() override;

    // Start-up of the runtime: false only when the root domain cannot be created.
    static bool StartMono(const std::vector<std::string>& searchPaths, const std::string& configDirectory);

    void OnAfterLoad(int mode) override;

    void RebuildClassTables() override;
    MonoObject* NewScriptingObject(MonoClass* klass) override;
    virtual void OnAssembliesLoaded();

    // 0 loaded, 1 some assembly failed, 2 the engine assembly is missing.
    int ReloadAssembly(const std::vector<bool>& mask);
    std::vector<bool> BuildAssemblyMask() const;

    // The data folder that holds "Managed"; assembly paths resolve against it.
    void SetDataFolder(const std::string& folder) { m_DataFolder = folder; }
    const std::string& GetDataFolder() const { return m_DataFolder; }
    // Read from data once the transfer exists; set directly until then.
    void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }

    std::string GetAssemblyPath(int index) const;
    int GetAssemblyIndexFromName(const std::string& name) const;
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    MonoImage* GetLoadedImage(int index) const;
    int GetLoadedImageCount() const { return int(m_LoadedImages.size()); }

    MonoClass* GetMonoClassInAnyImage(const char* className, const char* nameSpace) const;
    MonoClass* GetMonoClassFromAssembly(const char* className, const char* nameSpace, const char* assemblyName) const;
    MonoClass* GetEngineClass(const char* className, bool optional = false) const;
    MonoMethod* GetEngineMethod(const char* className, const char* methodName) const;
    MonoMethod* GetEngineMethodQuiet(const char* className, const char* methodName) const;
    MonoMethod* FindEngineOrEditorMethod(const char* className, const char* methodName) const;
    static MonoClass* FindClassInLoadedAssemblies(const char* nameSpace, const char* className);

    // A new managed object whose first field holds the native record; answers a pinned handle of it.
    UInt32 NewPinnedScriptingObject(void* nativeRecord, MonoClass* klass);
    // The holder's first word is the handle; it is cleared.
    static void ReleasePinnedScriptingObject(UInt32* handle);

    // Calls a method with at most one argument; exceptions are logged, never passed on.
    MonoObject* InvokeMethod(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument,
                             const Object* logObject);

    // The pinned IDList object over the GUI state's window list, made at each load; 0 before.
    UInt32 GetIDListHandle() const { return m_IDListHandle; }
    // GUIUtility.EndGUIFromException, resolved with the common table; null while none is loaded.
    MonoMethod* GetEndGUIFromException() const { return m_EndGUIFromException; }

private:
    void ClearLoadedState();
    void LoadAssemblies(const std::vector<bool>& mask);

    std::vector<MonoImage*, STLAllocator<MonoImage*, kMemScriptManager>> m_LoadedImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<MonoVTable*, STLAllocator<MonoVTable*, kMemScriptManager>> m_VTables;
    std::string m_DataFolder;
    UInt32 m_IDListHandle = 0;
    MonoMethod* m_EndGUIFromException = nullptr;
};

// The manager of the process: the one in the manager context, else the first one made; null before one exists.
MonoManager* GetMonoManagerIfExists();
MonoManager& GetMonoManager();
ScriptingManager* GetScriptingManager();

// Ends the runtime; called once from the player's shutdown. The runtime cannot start again afterwards.
void CleanupMono();
bool IsMonoRunning();

// Whether the saved search paths hold this folder.
bool IsSearchPath(const std::string& path);

// The published per-class-ID vtables for wrapper creation; null entries where no managed class stands.
MonoVTable* GetScriptingVTableForClassID(int classID);
