#include "Runtime/Misc/RegisterAllClasses.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"

void RegisterAllClasses()
{
    RegisterPlayerMaximumClassID();
    RegisterClassLifecycleCallbacks(Object::GetClassIDStatic(), &Object::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(LevelGameManager::GetClassIDStatic(), &LevelGameManager::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(GlobalGameManager::GetClassIDStatic(), &GlobalGameManager::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(GameManager::GetClassIDStatic(), &GameManager::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(EditorExtension::GetClassIDStatic(), &EditorExtension::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(NamedObject::GetClassIDStatic(), &NamedObject::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(TimeManager::GetClassIDStatic(), &TimeManager::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(DelayedCallManager::GetClassIDStatic(), &DelayedCallManager::RegisterClass, nullptr,
                                    nullptr);
}
