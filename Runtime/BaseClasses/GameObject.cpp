/*
 * Implements components and the game objects that own them. A game object keeps an ordered list of
 * (class ID, component reference) pairs, and each component keeps a reference back to its game
 * object. Activation, destruction and message sending walk that list and call into each component,
 * re-reading its size where handlers may add entries. A game object is linked into one of two
 * process-wide active lists, tagged or untagged, only while it is active, and it caches the OR of
 * its components' supported-message masks. Message handlers registered per class are merged with
 * their base classes' handlers before the shared table is built.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// One (class ID, component) entry as it is serialized.
struct SerializedComponentPair
{
    // Serialized with the type name "pair" and the fields "first" and "second".
    // GameObject::Transfer copies between these pairs and m_Component in both directions.
    DECLARE_SERIALIZE_TYPE(pair)
    int first = 0;
    PPtr<Vezud::Component> second;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
} // namespace

namespace Vezud
{
// ---- Component -------------------------------------------------------------------------------

Component::Component(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
{
}

Component::~Component()
{
    // Posted only when a notification manager exists; otherwise destruction sends nothing.
    if (NotificationManager* notifications = NotificationManagerInstance())
        notifications->Post(kDestroyedComponentNotification, this);
}

void Component::CheckConsistency()
{
    GameObject* gameObject = m_GameObject.Get();
    // Nothing is done for a detached component or one already in its game object's list.
    if (gameObject == nullptr || gameObject->IndexOfComponent(this) != -1)
        return;
    ErrorStringObject(
        Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName().c_str()),
        gameObject);
    // Re-adding goes through the full add path, so the component also gets the game object's hide
    // flags, an after-load call and the add message.
    gameObject->AddComponentInternal(this);
}

std::string Component::GetName() const
{
    if (const GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return GetClassName();
}

void Component::SetName(const char* name)
{
    // A component has no name of its own: this renames the game object, and does nothing while the
    // component is detached.
    if (GameObject* gameObject = m_GameObject.Get())
        gameObject->SetName(name);
}

void Component::ClearTransientState()
{
    Super::ClearTransientState();
    m_GameObject.Set(nullptr);
}

void Component::SendMessage(const MessageIdentifier& message, MessagePayload& data)
{
    // Every component of the game object can receive the message, this one included. A detached
    // component drops it.
    if (GameObject* gameObject = m_GameObject.Get())
        gameObject->SendMessage(message, data);
}

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kSkipHierarchyReferences) != 0)
        return;
    // The owner is copied into a local reference and written back only when reading or remapping,
    // so write passes leave m_GameObject unchanged.
    PPtr<GameObject> gameObject(m_GameObject.GetInstanceID());
    transfer.Transfer(gameObject, "m_GameObject", 0x10041);
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        m_GameObject.SetInstanceID(gameObject.GetInstanceID());
}
IMPLEMENT_OBJECT_SERIALIZE(Component)
IMPLEMENT_OBJECT_CLASS(Component)

// ---- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(false)
    , m_IsDestroying(false)
    , m_SupportedMessages(0)
    , m_ActiveListNode(this)
{
}

GameObject::~GameObject()
{
    // Unlinking here keeps the active lists from holding the node of a freed object.
    m_ActiveListNode.RemoveFromList();
}

void GameObject::OnAfterLoad(int /*mode*/)
{
    // Recomputes the message mask, then links into an active list only if the loaded flag says
    // active.
    SupportedMessagesChanged();
    LinkIntoActiveList();
}

void GameObject::ResetToDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::ClearTransientState()
{
    // Object's version sets only this object's flags. GameObject::SetHideFlags would also walk the
    // components that the next line drops.
    Object::SetHideFlags(0);
    m_Component.clear();
}

void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    // A component always carries its game object's flags; unresolved entries are skipped.
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].second.Get())
            component->SetHideFlags(flags);
}

Component* GameObject::QueryComponentExact(int classID)
{
    // Returns the first entry whose class ID matches exactly, even when its reference resolves to
    // null.
    for (ComponentPair& entry : m_Component)
        if (entry.first == classID)
            return entry.second.Get();
    return nullptr;
}

Component* GameObject::QueryComponentDerived(int classID)
{
    // Entries are checked in list order, so the earliest-added derived component wins.
    for (ComponentPair& entry : m_Component)
        if (Object::IsDerivedFromClassID(entry.first, classID))
            return entry.second.Get();
    return nullptr;
}

int GameObject::CountComponentsDerivedFrom(int classID) const
{
    int count = 0;
    // Counts entries by their stored class ID without resolving their references.
    for (const ComponentPair& entry : m_Component)
        if (Object::IsDerivedFromClassID(entry.first, classID))
            ++count;
    return count;
}

int GameObject::IndexOfComponent(const Component* component)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].second.Get() == component)
            return static_cast<int>(i);
    return -1;
}

void GameObject::AddComponentInternal(Component* component)
{
    // Null is ignored. Duplicates are not checked, so adding the same component twice lists it
    // twice.
    if (component == nullptr)
        return;
    ComponentPair entry;
    entry.first = component->GetClassID();
    entry.second.Set(component);
    m_Component.push_back(entry);
    component->SetHideFlags(GetHideFlags());
    // The owner is set before OnAfterLoad and before the message, so the component can reach its
    // game object from either.
    component->SetGameObjectInternal(this);
    component->OnAfterLoad(m_IsActive ? kDidLoadFromActivation : kDefaultAfterLoad);
    MessagePayload data = MessagePayload::Pointer(kComponentMessageParameter, component);
    // Sent after the entry is appended, so the new component is also reached if its class handles
    // the add message.
    SendMessage(kDidAddComponent, data);
    SupportedMessagesChanged();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    // Out-of-range indices do nothing.
    if (index < 0 || index >= GetComponentCount())
        return;
    Component* component = m_Component[index].second.Get();
    // The component is detached but neither destroyed nor deactivated.
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    SupportedMessagesChanged();
}

void GameObject::Activate()
{
    if (m_IsActive)
        return;
    // A persistent game object is refused with an error and stays inactive.
    if (IsPersistent())
    {
        VEZUD_LOG_AT(Format("GameObjects stored in assets can not be made active! (%s)", GetName().c_str()),
                     LogMode::kError, GetInstanceID());
        return;
    }
    // Set before the components are told, so a component that a handler adds gets the activation
    // mode from AddComponentInternal.
    m_IsActive = true;
    // The count is re-read: handlers may add components.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = m_Component[i].second.Get();
        if (component == nullptr)
            continue;
        component->SetGameObjectInternal(this);
        component->OnAfterLoad(kDidLoadFromActivation);
    }
    LinkIntoActiveList();
}

void GameObject::Deactivate(int mode)
{
    if (!m_IsActive)
        return;
    m_IsActive = false;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].second.Get())
            component->Deactivate(mode);
    m_ActiveListNode.RemoveFromList();
}

namespace
{
void SetActiveFlagRecursive(GameObject& gameObject, bool active)
{
    // Children are handled before their parent.
    if (Transform* transform = gameObject.QueryComponent<Transform>())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (Transform* child = transform->GetChild(i))
                if (GameObject* childObject = child->GetGameObjectPtr())
                    SetActiveFlagRecursive(*childObject, active);
    // This pass only sets flags; components are told in NotifyActiveRecursive.
    gameObject.SetActiveFlagInternal(active);
}

void NotifyActiveRecursive(GameObject& gameObject, bool active)
{
    if (Transform* transform = gameObject.QueryComponent<Transform>())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (Transform* child = transform->GetChild(i))
                if (GameObject* childObject = child->GetGameObjectPtr())
                    NotifyActiveRecursive(*childObject, active);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        // Activation repeats what Activate does for each component; deactivation uses the normal
        // mode.
        if (active)
        {
            component->SetGameObjectInternal(&gameObject);
            component->OnAfterLoad(kDidLoadFromActivation);
        }
        else
            component->Deactivate(kNormalDeactivate);
    }
    if (active)
        gameObject.LinkIntoActiveList();
    else
        gameObject.GetActiveListNode().RemoveFromList();
}
} // namespace

void GameObject::SetActiveRecursively(bool active)
{
    // Every flag in the subtree is set first, so when components are told, each already sees the
    // whole subtree in its final state.
    SetActiveFlagRecursive(*this, active);
    NotifyActiveRecursive(*this, active);
}

void GameObject::WillDestroy()
{
    // Set first, so from here on SupportedMessagesChanged only invalidates the mask and tells no
    // component.
    m_IsDestroying = true;
    Deactivate(kWillDestroyGameObjectDeactivate);
    // The list as it stood when destruction began.
    std::vector<Component*> components;
    components.reserve(m_Component.size());
    for (ComponentPair& entry : m_Component)
        components.push_back(entry.second.Get());
    // Components that an earlier handler removed from the list are skipped; components added
    // during this loop are not reached.
    for (Component* component : components)
        if (component != nullptr && IndexOfComponent(component) != -1)
            component->WillDestroyGameObject();
}

void GameObject::SetLayer(int layer)
{
    // The cast makes negative layers wrap to large values (for example, -1 becomes 4294967295), so
    // one comparison rejects both ends of the range.
    if (static_cast<UInt32>(layer) > 31)
    {
        VEZUD_LOG_AT("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                     LogMode::kError, GetInstanceID());
        return;
    }
    m_Layer = static_cast<UInt32>(layer);
    SendMessage(kLayerChanged);
}

void GameObject::SetTag(UInt32 tag)
{
    // Only the low 16 bits are kept; for example, 65537 becomes 1.
    m_Tag = static_cast<UInt16>(tag);
    // The tag chooses the list, so changing it from 0 to 5 moves an active object from the
    // untagged list to the tagged list.
    LinkIntoActiveList();
    // Tag changes send the same message as layer changes.
    SendMessage(kLayerChanged);
}

int GameObject::GetSupportedMessages()
{
    // Computed on demand after SupportedMessagesChanged has left the mask invalid.
    if (m_SupportedMessages == kSupportedMessagesNotComputed)
        return UpdateSupportedMessages();
    return m_SupportedMessages;
}

int GameObject::UpdateSupportedMessages()
{
    int mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].second.Get())
            mask |= component->GetSupportedMessages();
    m_SupportedMessages = mask;
    return mask;
}

void GameObject::SupportedMessagesChanged()
{
    const int oldMask = m_SupportedMessages;
    m_SupportedMessages = kSupportedMessagesNotComputed;
    // While the object is inactive or being destroyed, the mask stays invalid and no component is
    // told.
    if (m_IsDestroying || !m_IsActive)
        return;
    const int newMask = UpdateSupportedMessages();
    // Components are told only when the new mask differs from the value stored before the call.
    if (newMask == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = m_Component[i].second.Get())
            component->SupportedMessagesDidChange(newMask);
}

void GameObject::LinkIntoActiveList()
{
    // Always unlinks first, so the node is never in both lists and an inactive object ends up in
    // neither.
    m_ActiveListNode.RemoveFromList();
    if (!m_IsActive)
        return;
    ActiveGameObjectListHeads& lists = ActiveGameObjectLists();
    if (m_Tag != 0)
        lists.tagged.PushBack(m_ActiveListNode);
    else
        lists.untagged.PushBack(m_ActiveListNode);
}

void GameObject::SendMessage(const MessageIdentifier& message, MessagePayload& data)
{
    MessageHandler& table = MessageHandlerInstance();
    // Re-read: components added during dispatch are reached.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        // The class's callback is checked before the reference is fetched, so components whose
        // class has no handler are not fetched.
        if (!table.HasMessageCallback(classID, message.messageID))
            continue;
        if (Component* component = m_Component[i].second.Get())
            table.HandleMessage(component, classID, message.messageID, data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandler& table = MessageHandlerInstance();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!table.HasMessageCallback(classID, message.messageID))
            continue;
        Component* component = m_Component[i].second.Get();
        // True as soon as one component's class has a callback and that component says it will
        // handle the message.
        if (component != nullptr && table.WillHandle(component, classID, message.messageID))
            return true;
    }
    return false;
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    // First pass: drops entries that are neither resolved nor available, logging an error that
    // names the class; the index is not advanced after an erase.
    for (size_t i = 0; i < m_Component.size();)
    {
        const SInt32 instanceID = m_Component[i].second.GetInstanceID();
        if (!m_Component[i].second.IsResolved() && !Object::IsAvailable(instanceID))
        {
            VEZUD_LOG_AT(Format("Component %s could not be loaded when loading game object. Cleaning up!",
                                ClassIDToName(m_Component[i].first).c_str()),
                         LogMode::kError, GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
        }
        else
            ++i;
    }
    for (ComponentPair& entry : m_Component)
        entry.second.Get();
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].second.Get();
        const std::string& className = ClassIDToName(m_Component[i].first);
        // Entries that still resolve to null are removed.
        if (component == nullptr)
        {
            VEZUD_LOG_AT("Failed to load component (" + className + ")! Removing it!", LogMode::kError,
                         GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        const SInt32 owner = component->GetGameObjectInstanceID();
        // An owner ID of 0 counts as a broken link and is repaired. A different owner means the
        // component belongs to another game object, so it gets hide flags 13 and is dropped from
        // this list.
        if (owner == 0)
        {
            component->SetGameObjectInternal(this);
            VEZUD_LOG_AT("Component (" + className + ") has a broken GameObject reference. Fixing!", LogMode::kError,
                         GetInstanceID());
        }
        else if (owner != GetInstanceID())
        {
            VEZUD_LOG_AT("Failed to load component (" + className + ")! Removing it!", LogMode::kError,
                         GetInstanceID());
            component->SetHideFlags(13);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }
    // A game object must end up with a Transform; one is added if none survived the passes above.
    bool hasTransform = false;
    for (const ComponentPair& entry : m_Component)
        hasTransform |= entry.first == Transform::GetClassIDStatic();
    if (!hasTransform)
    {
        VEZUD_LOG_AT("Transform component could not be found on game object. Adding one!", LogMode::kError,
                     GetInstanceID());
        AddComponent(*this, Transform::GetClassIDStatic());
    }
    // Recomputed last, after entries were removed or added.
    SupportedMessagesChanged();
}

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Like a component's owner, the component list is a hierarchy reference and is left out when
    // kSkipHierarchyReferences is set.
    if ((transfer.GetFlags() & kSkipHierarchyReferences) == 0)
    {
        std::vector<SerializedComponentPair> components;
        // Writing and remapping fill the serializable pairs from m_Component. Reading starts from
        // an empty list and copies it back afterwards.
        if (!transfer.IsReading())
        {
            components.resize(m_Component.size());
            for (size_t i = 0; i < m_Component.size(); ++i)
            {
                components[i].first = m_Component[i].first;
                components[i].second.SetInstanceID(m_Component[i].second.GetInstanceID());
            }
        }
        transfer.Transfer(components, "m_Component", 0x10041);
        if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        {
            m_Component.resize(components.size());
            for (size_t i = 0; i < components.size(); ++i)
            {
                m_Component[i].first = components[i].first;
                m_Component[i].second.SetInstanceID(components[i].second.GetInstanceID());
            }
        }
    }
    // A remap pass stops here, since the layer, name, tag and active flag hold no references.
    if (transfer.IsRemapPPtrTransfer())
        return;
    TRANSFER(m_Layer);
    // The name goes through a std::string copy and is assigned back only when reading.
    std::string name(m_Name.c_str(), m_Name.size());
    transfer.Transfer(name, "m_Name");
    if (transfer.IsReading())
        m_Name.assign(name.c_str(), name.size());
    TRANSFER(m_Tag);
    // Stored as one byte, 1 or 0; any nonzero byte reads as active.
    UInt8 active = m_IsActive ? 1 : 0;
    transfer.Transfer(active, "m_IsActive");
    if (transfer.IsReading())
        m_IsActive = active != 0;
}
IMPLEMENT_OBJECT_SERIALIZE(GameObject)
IMPLEMENT_OBJECT_CLASS(GameObject)
} // namespace Vezud

// ---- active lists and messages -----------------------------------------------------------------

ActiveGameObjectListHeads& ActiveGameObjectLists()
{
    static ActiveGameObjectListHeads lists;
    return lists;
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessagePayload& data)
{
    MessageHandler& table = MessageHandlerInstance();
    // Dispatches on the object's own class ID only. Unlike GameObject::SendMessage, it does not
    // reach the other components of a game object.
    const int classID = object.GetClassID();
    if (table.HasMessageCallback(classID, message.messageID))
        table.HandleMessage(&object, classID, message.messageID, data);
}

namespace
{
ClassMessageHandlerList& RegistrationList()
{
    static ClassMessageHandlerList list;
    return list;
}

// Highest class ID derived from Component, abstract ones included; computed once.
int HighestComponentClassID()
{
    // Kept once a call finds a component class. If none is found it stays -1 and is searched again
    // on the next call. Classes registered after it is kept do not raise it.
    static int highest = -1;
    if (highest < 0)
    {
        std::vector<int> classes;
        FindDerivedClasses(Vezud::Component::GetClassIDStatic(), classes, false);
        for (int classID : classes)
            highest = std::max(highest, classID);
    }
    return highest;
}

ClassMessageHandlers* RegistrationRecord(int classID)
{
    ClassMessageHandlerList& list = RegistrationList();
    // Grown to cover every component class and this ID; for example, highest 200 and class 250
    // give 251 records. A negative ID gets no record.
    const size_t wanted = size_t(std::max(HighestComponentClassID(), classID)) + 1;
    if (list.size() < wanted)
        list.resize(wanted);
    return classID >= 0 ? &list[classID] : nullptr;
}
} // namespace

void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int parameterType)
{
    if (ClassMessageHandlers* record = RegistrationRecord(classID))
        record->RegisterHandler(message.messageID, handler, parameterType);
}

void RegisterScriptMessageHandlers(int classID, CanHandleMessageFunction canHandle,
                                   MessageHandlerFunction generalHandler)
{
    if (ClassMessageHandlers* record = RegistrationRecord(classID))
        record->SetScriptHandlers(generalHandler, canHandle);
}

void BuildMessageHandlerTableFromClasses()
{
    std::vector<int> classes;
    FindDerivedClasses(Object::GetClassIDStatic(), classes, true);
    int highest = -1;
    for (int classID : classes)
        highest = std::max(highest, classID);
    ClassMessageHandlerList& list = RegistrationList();
    // Grown to hold every registered class derived from Object.
    if (list.size() < size_t(highest + 1))
        list.resize(size_t(highest + 1));
    for (int classID = 0; classID < static_cast<int>(list.size()); ++classID)
    {
        // IDs without a registered class are skipped.
        if (ClassIDToClassRecord(classID) == nullptr)
            continue;
        // Each class takes handlers from every ancestor in turn, following base IDs until 0. Bases
        // beyond the list's end are skipped.
        for (int base = ClassIDToBaseClassID(classID); base > 0; base = ClassIDToBaseClassID(base))
            if (base < static_cast<int>(list.size()))
                list[classID].AddBaseHandlers(list[base]);
    }
    MessageHandlerInstance().BuildTable(list);
    // The list is emptied after the build, so handlers registered later reach the shared table
    // only through another call to this function.
    list.clear();
}
