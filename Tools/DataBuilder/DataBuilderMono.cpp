#include "Tools/DataBuilder/DataBuilderMono.h"

#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
class MonoBuilderScripting : public DataBuilderScripting
{
public:
    bool NeedsRuntime(int classID) const override
    {
        return classID == MonoBehaviour::GetClassIDStatic() || classID == MonoScript::GetClassIDStatic() ||
               classID == MonoManager::GetClassIDStatic();
    }

    bool Start(const std::string& dataFolder, const std::vector<std::string>& assemblyNames,
               std::string& error) override
    {
        MonoManager* manager = GetMonoManagerIfExists();
        if (manager == nullptr)
        {
            if (assemblyNames.empty())
            {
                error = "no MonoManager names the assemblies (m_AssemblyNames)";
                return false;
            }
            std::string managed = dataFolder + "/Managed";
            if (!IsMonoRunning())
            {
                InstallScriptingBindings();
                if (!MonoManager::StartMono({managed}, managed))
                {
                    error = "the scripting runtime did not start";
                    return false;
                }
                m_StartedRuntime = true;
            }
            manager = ProduceObject<MonoManager>();
            m_Manager = manager->GetInstanceID();
            manager->SetDataFolder(dataFolder);
            manager->SetAssemblyNames(assemblyNames);
            manager->ReloadAssembly(manager->BuildAssemblyMask());
        }
        // Every named script assembly must be there; index 1 is never loaded.
        for (size_t i = 0; i < assemblyNames.size(); ++i)
        {
            if (i == 1 || assemblyNames[i].empty())
                continue;
            int index = manager->GetAssemblyIndexFromName(assemblyNames[i]);
            if (index < 0 || manager->GetLoadedImage(index) == nullptr)
            {
                error = Format("the assembly '%s' is not in '%s/Managed'", assemblyNames[i].c_str(),
                               manager->GetDataFolder().c_str());
                return false;
            }
        }
        if (manager->GetLoadedImage(0) == nullptr)
        {
            error = "the engine assembly is not loaded";
            return false;
        }
        return true;
    }

    void AssignScript(Object& object, SInt32 scriptInstanceID) override
    {
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object))
            behaviour->SetScript(PPtr<MonoScript>(scriptInstanceID));
    }

    bool CheckObject(Object& object, std::string& field, std::string& error) override
    {
        if (MonoScript* script = dynamic_cast<MonoScript*>(&object))
        {
            script->Rebuild();
            field = "m_ClassName";
            std::string name = GetScriptFullClassName(*script);
            switch (script->GetScriptType())
            {
            case kScriptTypeMonoBehaviourDerived:
            case kScriptTypeScriptableObjectDerived:
                return true;
            case kScriptTypeClassIsAbstract:
                error = Format("the class '%s' is abstract", name.c_str());
                return false;
            case kScriptTypeNothingDerived:
                error = Format("the class '%s' derives from neither MonoBehaviour nor ScriptableObject", name.c_str());
                return false;
            default:
                error = Format("no class '%s' in the assembly '%s'", name.c_str(), script->GetAssemblyName().c_str());
                return false;
            }
        }
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object))
        {
            field = "m_Script";
            if (behaviour->GetScriptInstanceID() == 0)
            {
                error = "a script behaviour needs its script";
                return false;
            }
            if (behaviour->GetInstance() == nullptr)
            {
                error = "the script gives no script object";
                return false;
            }
        }
        return true;
    }

    void Shutdown()
    {
        if (Object* manager = InstanceIDToObject(m_Manager))
            Object::DestroyLocked(manager);
        m_Manager = 0;
        if (m_StartedRuntime)
            CleanupMono();
        m_StartedRuntime = false;
    }

private:
    SInt32 m_Manager = 0;
    bool m_StartedRuntime = false;
};

MonoBuilderScripting s_Scripting;
} // namespace

void RegisterDataBuilderScriptClasses()
{
    RegisterScriptClasses();
}

void InstallDataBuilderMono()
{
    SetDataBuilderScripting(&s_Scripting);
}

void ShutdownDataBuilderMono()
{
    SetDataBuilderScripting(nullptr);
    s_Scripting.Shutdown();
}
