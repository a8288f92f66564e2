#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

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

bool PlayerLoadGlobalManagers(const char* mainDataPath)
{
    PersistentManager* manager = PersistentManagerInstance();
    if (manager == nullptr)
    {
        ErrorString("PlayerLoadGlobalManagers: no persistent manager\n");
        return false;
    }
    SerializedFile* file = manager->OpenStreamOnDemand(manager->FileIndexForPath(mainDataPath, true));
    if (file == nullptr)
    {
        ErrorString(Format("PlayerLoadGlobalManagers: could not open '%s'\n", mainDataPath));
        return false;
    }
    ManagerContext& context = ManagerContext::Instance();
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index)
    {
        int classID = context.GetManagerClassID(index);
        SInt32 pathID = index + 1;
        if (!file->IsAvailable(pathID))
        {
            // Absent: a default manager where the class exists.
            if (classID >= 0 && context.GetManager(index) == nullptr)
            {
                Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
                if (GameManager* made = dynamic_cast<GameManager*>(object))
                {
                    made->ResetToDefaults();
                    made->OnAfterLoad(0);
                    context.SetManager(index, made);
                }
            }
            continue;
        }
        if (classID < 0 || file->GetClassIDOfPathID(pathID) != classID)
        {
            ErrorString(Format("Could not load global game manager #%i\n", index));
            return false;
        }
        Object* object = manager->LoadObject(manager->InstanceIDForPathAndPathID(mainDataPath, pathID));
        GameManager* loaded = dynamic_cast<GameManager*>(object);
        if (loaded == nullptr)
        {
            ErrorString(Format("Could not load global game manager #%i\n", index));
            return false;
        }
        loaded->CheckConsistency();
        context.SetManager(index, loaded);
    }
    return true;
}
