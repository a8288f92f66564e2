#pragma once

#include <map>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

namespace Vezud
{
class Component;
}

// Calls observers back when a notification is posted about the object they observe.
class NotificationManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NotificationManager, GlobalGameManager, 52, false)
public:
    typedef void (*ObserverCallback)(Vezud::Component* notifier, void* userData);

    // Numbers the notification messages by their place in name order.
    NotificationManager(MemoryLabel label, ObjectCreationMode mode);

    // A null target observes posts about no object.
    void AddObserver(const MessageIdentifier& message, ObserverCallback callback, void* userData, Object* target);
    // Removes every entry of the message with that user data; true when any was removed.
    bool RemoveObserver(const MessageIdentifier& message, void* userData);
    // Calls every observer registered for the component, in registration order. Observers removed by an
    // earlier callback of the same post are not called; observers added during it wait for the next post.
    void Post(const MessageIdentifier& message, Vezud::Component* component);

private:
    struct Observer
    {
        ObserverCallback callback;
        void* userData;
        UInt32 serial;
    };
    typedef std::multimap<SInt32, Observer, std::less<SInt32>,
                          STLAllocator<std::pair<const SInt32, Observer>, kMemDefault>>
        ObserverSet;
    ObserverSet* SetFor(const MessageIdentifier& message);

    std::vector<ObserverSet, STLAllocator<ObserverSet, kMemDefault>> m_Observers;
    UInt32 m_NextSerial = 1;
};

// Null while the manager is not loaded.
NotificationManager* NotificationManagerInstance();
