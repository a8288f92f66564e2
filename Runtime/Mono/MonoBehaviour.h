#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoIncludes.h"

// The script component: holds the managed instance of its script class. This carries what the scripting
// manager and the invokers need of it; script binding, messages and the update slots come with it later.
class MonoBehaviour : public Object
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Object, 114, false)
public:
    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    ~MonoBehaviour() override;

    MonoObject* GetInstance() const { return static_cast<MonoObject*>(GetManagedWrapper()); }
    // Links a new managed instance (a script object) to this component.
    void SetInstance(MonoObject* instance);
    // Unlinks the managed instance; it then counts as destroyed for script code.
    void ReleaseMonoInstance();

    // Calls a method of the instance with at most one argument. Parameterless calls go through the direct
    // entry point when there is one. The exception is left in the out-slot for the caller.
    static MonoObject* CallMethod(MonoBehaviour* behaviour, MonoMethod* method, void* directEntryPoint,
                                  MonoObject* argument, MonoException** exception);
};
