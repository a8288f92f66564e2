/*
 * Connects the embedded scripting runtime to the data builder through one file-local
 * MonoBuilderScripting object, which InstallDataBuilderMono hands over with
 * SetDataBuilderScripting. Start reuses an existing scripting manager, or else starts the runtime,
 * produces a manager and loads the named assemblies, and then checks that each required assembly
 * is loaded. AssignScript binds a script to a behaviour and walks the behaviour's managed instance
 * against the description. Arrays and lists of nested script classes get as many elements as the
 * description lists, below the serializer's nesting limit. CheckObject reports the field and
 * reason for a bad script or behaviour. Shutdown undoes only the manager and runtime that Start
 * itself created.
 */
#include "Tools/DataBuilder/DataBuilderMono.h"

#include <algorithm>

#include "Runtime/Bindings/RegisterScriptingInternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RegisterMonoModules.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
// An element or field class the serializer walks in place (not an engine object's reference).
bool IsNestedScriptClass(MonoClass* klass, const CommonScriptingClasses& common)
{
    // True for a reference-type class that ReferencedClassID maps to no engine class (-1) and that
    // IsNestedClassAllowed accepts; a null class gives false, so callers may pass an element class
    // lookup that found nothing.
    return klass != nullptr && mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_CLASS &&
           ReferencedClassID(klass, common) == -1 && IsNestedClassAllowed(klass);
}

// Declared ahead because the array and list helpers below recurse into it for every element.
void SizeDescribedArrays(MonoObject* instance, MonoClass* klass, const YAML::Node& fields, int depth);

// Gives the array as many elements as the description lists, keeping the ones it has and constructing the
// others, then does the same inside each element. A list's array and count live in the list object.
void SizeDescribedArray(MonoObject* container, MonoClassField* arrayField, MonoClassField* sizeField,
                        const YAML::Node& items, int depth)
{
    MonoClass* element = mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(arrayField)));
    // Arrays of primitives or engine references, and description values that are not sequences,
    // are left as they are.
    if (!items.IsSequence() || !IsNestedScriptClass(element, GetMonoManager().GetCommonClasses()))
        return;
    MonoArray* array = nullptr;
    mono_field_get_value(container, arrayField, &array);
    // held is how many existing elements are kept: the array length for a plain array, or the
    // list's count when a count field is given.
    SInt32 held = array != nullptr ? SInt32(mono_array_length(array)) : 0;
    // A list's count, not its backing array's capacity, says how many slots are live; e.g.
    // capacity 4 with count 2 keeps only two elements.
    if (sizeField != nullptr && array != nullptr)
        mono_field_get_value(container, sizeField, &held);
    SInt32 count = SInt32(items.size());
    // A new array is made whenever the live count or the capacity differs from the described
    // count, so afterwards both equal it; e.g. held 3 and described 2 copy elements 0 and 1 into a
    // two-slot array.
    if (array == nullptr || held != count || SInt32(mono_array_length(array)) != count)
    {
        MonoArray* sized = mono_array_new(mono_domain_get(), element, uintptr_t(count));
        for (SInt32 i = 0; i < std::min(held, count); ++i)
            mono_array_setref(sized, uintptr_t(i), mono_array_get(array, MonoObject*, uintptr_t(i)));
        mono_field_set_value(container, arrayField, sized);
        array = sized;
    }
    // The count is written even when the array was reused, so count and capacity stay equal.
    if (sizeField != nullptr)
        mono_field_set_value(container, sizeField, &count);
    // Empty slots (new ones past the kept elements, or nulls in a kept array) get a freshly
    // constructed element, and each element is then walked against its own description entry one
    // level deeper.
    for (SInt32 i = 0; i < count; ++i)
    {
        MonoObject* item = mono_array_get(array, MonoObject*, uintptr_t(i));
        if (item == nullptr)
        {
            item = NewConstructed(element);
            mono_array_setref(array, uintptr_t(i), item);
        }
        // NewConstructed can give null; that slot stays empty and is not walked.
        if (item != nullptr)
            SizeDescribedArrays(item, element, items[size_t(i)], depth + 1);
    }
}

void SizeDescribedList(MonoObject* instance, MonoClassField* field, const YAML::Node& items, int depth)
{
    MonoType* type = mono_field_get_type(field);
    // These locate the count and backing-array fields of the generic type; with no items field the
    // type is not handled as a list.
    MonoClassField* sizeField = GetListSizeField(type);
    MonoClassField* arrayField = GetListItemsField(type);
    if (arrayField == nullptr || !items.IsSequence() ||
        !IsNestedScriptClass(mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(arrayField))),
                             GetMonoManager().GetCommonClasses()))
        return;
    MonoObject* list = nullptr;
    mono_field_get_value(instance, field, &list);
    // A null list field gets a newly constructed list so that its backing array can be sized; if
    // construction fails, nothing changes.
    if (list == nullptr)
    {
        list = NewConstructed(mono_class_from_mono_type(type));
        if (list == nullptr)
            return;
        mono_field_set_value(instance, field, list);
    }
    SizeDescribedArray(list, arrayField, sizeField, items, depth);
}

// The serialized fields the serializer walks at this depth; past its nesting limit it walks no arrays of script
// classes and no nested objects.
void SizeDescribedArrays(MonoObject* instance, MonoClass* klass, const YAML::Node& fields, int depth)
{
    // Depth is 0 for the behaviour's own instance and grows by one for each nested object or array
    // element.
    if (!fields.IsMap() || depth > kMaxScriptNestingDepth)
        return;
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    // The context matches what the serializer walks, so private fields are visited when
    // HasSerializePrivateVariables holds for the class.
    ScriptFieldTransferContext context = {instance, klass, HasSerializePrivateVariables(klass), &common, depth};
    ForEachSerializedScriptField(context,
                                 [&](ScriptFieldTransferContext& fieldContext, MonoClassField* field)
                                 {
                                     // Description keys are matched to fields by managed name; a
                                     // field the description leaves out keeps its current value
                                     // and contents.
                                     const YAML::Node value = fields[mono_field_get_name(field)];
                                     if (!value.IsDefined())
                                         return true;
                                     const int typeCode = mono_type_get_type(mono_field_get_type(field));
                                     // A plain array has no count field, so null is passed;
                                     // generic instances are handled as lists.
                                     if (typeCode == MONO_TYPE_SZARRAY)
                                         SizeDescribedArray(instance, field, nullptr, value, depth);
                                     else if (typeCode == MONO_TYPE_GENERICINST)
                                         SizeDescribedList(instance, field, value, depth);
                                     else if (typeCode == MONO_TYPE_CLASS && value.IsMap())
                                     {
                                         MonoClass* fieldClass = mono_class_from_mono_type(mono_field_get_type(field));
                                         // Animation curves are skipped, and so is a field typed
                                         // as the class being walked, so construction never
                                         // recurses into that same type.
                                         if (!IsNestedScriptClass(fieldClass, common) ||
                                             fieldClass == common.animationCurve || fieldClass == fieldContext.klass)
                                             return true;
                                         MonoObject* nested = nullptr;
                                         mono_field_get_value(instance, field, &nested);
                                         if (nested == nullptr)
                                         {
                                             nested = NewConstructed(fieldClass);
                                             mono_field_set_value(instance, field, nested);
                                         }
                                         if (nested != nullptr)
                                             SizeDescribedArrays(nested, fieldClass, value, depth + 1);
                                     }
                                     return true;
                                 });
}

// Keeps the instance ID of the manager it produced and whether it started the runtime, so that
// Shutdown undoes only its own work.
class MonoBuilderScripting : public DataBuilderScripting
{
public:
    // Objects of these three classes cannot be built without the scripting runtime.
    bool NeedsRuntime(int classID) const override
    {
        return classID == MonoBehaviour::GetClassIDStatic() || classID == MonoScript::GetClassIDStatic() ||
               classID == MonoManager::GetClassIDStatic();
    }

    bool Start(const std::string& dataFolder, const std::vector<std::string>& assemblyNames,
               std::string& error) override
    {
        // An existing manager, such as a host's, is used as it is: no runtime start and no
        // assembly reload, only the checks below.
        MonoManager* manager = GetMonoManagerIfExists();
        if (manager == nullptr)
        {
            if (assemblyNames.empty())
            {
                error = "no MonoManager names the assemblies (m_AssemblyNames)";
                return false;
            }
            // The Managed subfolder serves both as the assembly search path and as the runtime's
            // folder.
            std::string managed = dataFolder + "/Managed";
            if (!IsMonoRunning())
            {
                // Bindings are installed before the runtime starts; m_StartedRuntime is set only
                // after a successful start, so Shutdown ends only a runtime that this object
                // launched.
                InstallScriptingBindings();
                if (!MonoManager::StartMono({managed}, managed))
                {
                    error = "the scripting runtime did not start";
                    return false;
                }
                m_StartedRuntime = true;
            }
            // The manager is remembered by instance ID and given the folder and names before
            // ReloadAssembly loads the mask built from them.
            manager = ProduceObject<MonoManager>();
            m_Manager = manager->GetInstanceID();
            manager->SetDataFolder(dataFolder);
            manager->SetAssemblyNames(assemblyNames);
            manager->ReloadAssembly(manager->BuildAssemblyMask());
        }
        // Every named script assembly must be there; index 1 is never loaded.
        for (size_t i = 0; i < assemblyNames.size(); ++i)
        {
            // Empty names are skipped too; e.g. for [VezudEngine.dll, VezudEditor.dll,
            // Missing.dll] only entries 0 and 2 are checked, and the check fails on Missing.dll.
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
        // Index 0 must be loaded whatever its name entry holds, even when the loop above skipped
        // it.
        if (manager->GetLoadedImage(0) == nullptr)
        {
            error = "the engine assembly is not loaded";
            return false;
        }
        return true;
    }

    // Objects that are not behaviours are ignored; the arrays are sized only when SetScript leaves
    // the behaviour with a managed instance, starting at depth 0.
    void AssignScript(Object& object, SInt32 scriptInstanceID, const YAML::Node& fields) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object);
        if (behaviour == nullptr)
            return;
        behaviour->SetScript(PPtr<MonoScript>(scriptInstanceID));
        if (MonoObject* instance = behaviour->GetInstance())
            SizeDescribedArrays(instance, mono_object_get_class(instance), fields, 0);
    }

    // On failure, field names the description field to blame and error gives the reason; objects
    // that are neither scripts nor behaviours pass.
    bool CheckObject(Object& object, std::string& field, std::string& error) override
    {
        if (MonoScript* script = dynamic_cast<MonoScript*>(&object))
        {
            // The script is rebuilt before its type is read; only MonoBehaviour- and
            // ScriptableObject-derived types pass, and every other type fails with the class's
            // full name.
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
            // A zero instance ID means no script was referenced; a script that is set but gives no
            // managed instance fails separately.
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

    // Called only through ShutdownDataBuilderMono. The manager is destroyed only if it still
    // exists, and both members are reset, so a second call does nothing.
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

// Lives as long as the program; it is file-local, so the builder reaches it only through the
// pointer that InstallDataBuilderMono hands over.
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
    // The builder is detached before the runtime is torn down, so it no longer reaches scripting
    // that is going away.
    SetDataBuilderScripting(nullptr);
    s_Scripting.Shutdown();
}
