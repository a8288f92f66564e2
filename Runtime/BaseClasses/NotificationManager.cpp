/*
 * Delivers notification messages to callbacks registered for each observed object. Construction
 * numbers every notification by its place in the name-ordered notification map and creates one
 * observer multimap per number. Each multimap is keyed by the observed object's instance ID, or 0
 * for none. Post finds the set by the message's ID and calls the observers whose key matches the
 * component.
 */
#include "Runtime/BaseClasses/NotificationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

NotificationManager::NotificationManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    // With OnDestroyedComponent as the only notification, it gets ID 0 and one observer set.
    MessageMap notifications = BuildMessageMap(true);
    m_Observers.resize(notifications.size());
    int index = 0;
    for (MessageMap::value_type& entry : notifications)
    {
        // Every registered definition with that name gets the index, duplicates included.
        for (MessageIdentifier* identifier = MessageIdentifier::GetFirstRegistered(); identifier != nullptr;
             identifier = identifier->GetNextRegistered())
            if (entry.first == identifier->messageName)
                identifier->messageID = index;
        ++index;
    }
}

NotificationManager::ObserverSet* NotificationManager::SetFor(const MessageIdentifier& message)
{
    // An unnumbered message (-1) or an ID past the sets yields null, and the callers then return
    // without effect.
    if (message.messageID < 0 || size_t(message.messageID) >= m_Observers.size())
        return nullptr;
    return &m_Observers[message.messageID];
}

void NotificationManager::AddObserver(const MessageIdentifier& message, ObserverCallback callback, void* userData,
                                      Object* target)
{
    ObserverSet* set = SetFor(message);
    if (set == nullptr || callback == nullptr)
        return;
    Observer observer;
    observer.callback = callback;
    observer.userData = userData;
    // Each entry gets a fresh serial so that Post can find it again after other callbacks have
    // run.
    observer.serial = m_NextSerial++;
    // Equal targets keep their registration order.
    set->insert(std::make_pair(target != nullptr ? target->GetInstanceID() : 0, observer));
}

bool NotificationManager::RemoveObserver(const MessageIdentifier& message, void* userData)
{
    ObserverSet* set = SetFor(message);
    if (set == nullptr)
        return false;
    bool removed = false;
    for (ObserverSet::iterator i = set->begin(); i != set->end();)
    {
        if (i->second.userData == userData)
        {
            // erase returns the next iterator; every matching entry goes, under any target.
            i = set->erase(i);
            removed = true;
        }
        else
            ++i;
    }
    return removed;
}

void NotificationManager::Post(const MessageIdentifier& message, Vezud::Component* component)
{
    ObserverSet* set = SetFor(message);
    if (set == nullptr)
        return;
    // A null component posts under key 0, which reaches observers added with a null target.
    const SInt32 target = component != nullptr ? component->GetInstanceID() : 0;
    // Callbacks may add and remove observers: collect first, then call each that is still registered.
    std::vector<UInt32, STLAllocator<UInt32, kMemDefaultTemp>> serials;
    auto range = set->equal_range(target);
    for (ObserverSet::iterator i = range.first; i != range.second; ++i)
        serials.push_back(i->second.serial);
    for (UInt32 serial : serials)
    {
        // Searched again for each serial, because an earlier callback may have erased entries and
        // invalidated iterators.
        auto current = set->equal_range(target);
        for (ObserverSet::iterator i = current.first; i != current.second; ++i)
            if (i->second.serial == serial)
            {
                // Copied before the call, since the callback may erase this very entry.
                const Observer observer = i->second;
                observer.callback(component, observer.userData);
                break;
            }
    }
}

NotificationManager* NotificationManagerInstance()
{
    return static_cast<NotificationManager*>(ManagerAtIndex(ManagerContext::kNotificationManager));
}

IMPLEMENT_OBJECT_CLASS(NotificationManager)
