#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Threads/Thread.h"

bool InitializeEngineCore()
{
    GetMemoryManager().CreateThreadTempAllocator(MemoryManager::kMainThreadTempAllocatorSize);
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    RegisterAllClasses();
    InitializeClassRegistry();
    MessageHandlerInstance().NumberMessages();
    ManagerContext::Instance().InitializeClassIDs();
    RegisterDefaultTagsAndLayerMasks();
    ScreenManager::Create();
    return true;
}

bool InitializeEngineGraphics()
{
    RunClassInitializers();
    BuildMessageHandlerTableFromClasses();
    return true;
}

void CleanupEngine()
{
    // By ID: destroying one object may destroy others.
    std::vector<SInt32> objects;
    Object::FindAllDerivedObjects(Object::GetClassIDStatic(), &objects, true);
    for (SInt32 instanceID : objects)
        Object::DestroyLocked(InstanceIDToObjectNoLock(instanceID));
    ScreenManager::Destroy();
    GetMemoryManager().DestroyThreadTempAllocator();
    RunClassCleanups();
    CleanupMessageIdentifiers();
}
