#include "Runtime/Misc/RegisterAllClasses.h"

#include "Runtime/BaseClasses/BaseObject.h"

void RegisterAllClasses()
{
    RegisterPlayerMaximumClassID();
    RegisterClassLifecycleCallbacks(Object::GetClassIDStatic(), &Object::RegisterClass, nullptr, nullptr);
}
