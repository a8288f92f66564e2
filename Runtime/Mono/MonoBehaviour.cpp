#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Mono/MonoUtility.h"

IMPLEMENT_OBJECT_CLASS(MonoBehaviour)

MonoBehaviour::~MonoBehaviour()
{
    ReleaseMonoInstance();
}

void MonoBehaviour::SetInstance(MonoObject* instance)
{
    ReleaseMonoInstance();
    if (instance != nullptr)
        ConnectScriptingWrapperToObject(instance, this);
}

void MonoBehaviour::ReleaseMonoInstance()
{
    if (GetManagedWrapper() != nullptr)
        SetManagedWrapper(nullptr);
}
