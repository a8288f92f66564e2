#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

// Transfer flag of object cloning: the hierarchy references of game objects and components are left out.
constexpr TransferInstructionFlags kSkipHierarchyReferences = 0x4000;

// Supported-message bits a component reports for its game object.
enum SupportedMessageBits
{
    kSupportsCollisionStay = 1,
    kSupportsCollisionEnterExit = 2,
    kSupportsTransformChanged = 8,
    kSupportsOnWillRenderObject = 16,
    kSupportedMessagesNotComputed = -1,
};

// Deactivation modes handed to Component::Deactivate.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kDeactivateToKeepAcrossLevels = 1,
    kWillDestroySingleComponentDeactivate = 2,
    kWillDestroyGameObjectDeactivate = 3,
};

// After-load modes of Object::OnAfterLoad.
enum AfterLoadMode
{
    kDefaultAfterLoad = 0,
    kInstantiateOrCreateFromCode = 4,
    kDidLoadFromActivation = 8,
};

namespace Vezud
{
class GameObject;

// Everything a game object does comes from its components.
class Component : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Component, EditorExtension, 2, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    Component(MemoryLabel label, ObjectCreationMode mode);
    // Posts "OnDestroyedComponent" for this component.
    ~Component() override;

    void CheckConsistency() override;
    std::string GetName() const override;
    void SetName(const char* name) override;
    void ClearTransientState() override;

    virtual int GetSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int /*mask*/) {}
    virtual void WillDestroyGameObject() {}
    virtual void Deactivate(int /*mode*/) {}

    GameObject* GetGameObjectPtr() { return m_GameObject.Get(); }
    const GameObject* GetGameObjectPtr() const { return const_cast<Component*>(this)->m_GameObject.Get(); }
    SInt32 GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject.Set(gameObject); }
    inline bool IsGameObjectActive() const;

    void SendMessage(const MessageIdentifier& message, MessagePayload& data);
    void SendMessage(const MessageIdentifier& message)
    {
        MessagePayload none;
        SendMessage(message, none);
    }

private:
    ObjectRefSlot<GameObject> m_GameObject;
};

// A scene node: a named list of components with an active state, a layer and a tag.
class GameObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension, 1, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::pair<int, ObjectRefSlot<Component>> ComponentPair;
    typedef std::vector<ComponentPair, STLAllocator<ComponentPair, kMemBaseObject>> Container;

    GameObject(MemoryLabel label, ObjectCreationMode mode);
    ~GameObject() override;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    std::string GetName() const override { return std::string(m_Name.c_str(), m_Name.size()); }
    void SetName(const char* name) override { m_Name = name != nullptr ? name : ""; }
    void ClearTransientState() override;
    void SetHideFlags(int flags) override;

    // Component list, in order of addition.
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component& GetComponentAtIndex(int index) { return *m_Component[index].second.Get(); }
    Component* GetComponentPtrAtIndex(int index) { return m_Component[index].second.Get(); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
    Component* QueryComponentExact(int classID);
    Component* QueryComponentDerived(int classID);
    template <class T> T* QueryComponent() { return static_cast<T*>(QueryComponentDerived(T::GetClassIDStatic())); }
    int CountComponentsDerivedFrom(int classID) const;
    int IndexOfComponent(const Component* component);
    // Appends without checks; the dependency rules belong to the add-component operation.
    void AddComponentInternal(Component* component);
    // Erases the entry; the component is not destroyed.
    void RemoveComponentAtIndex(int index);
    Container& GetComponentContainerInternal() { return m_Component; }

    // Active state.
    bool IsActive() const { return m_IsActive; }
    void SetActiveFlagInternal(bool active) { m_IsActive = active; }
    bool IsDestroying() const { return m_IsDestroying; }
    void Activate();
    void Deactivate(int mode = kNormalDeactivate);
    void SetActiveRecursively(bool active);
    void WillDestroy();

    // Layer and tag.
    UInt32 GetLayer() const { return m_Layer; }
    UInt32 GetLayerMask() const { return 1u << m_Layer; }
    void SetLayer(int layer);
    UInt32 GetTag() const { return m_Tag; }
    void SetTag(UInt32 tag);

    // No static flags in the player.
    bool IsStatic() const { return false; }
    bool IsStaticBatchable() const { return false; }
    void SetIsStatic(bool) {}

    // Supported messages (-1 while not computed); the reader recomputes on demand.
    int GetSupportedMessages();
    int GetSupportedMessagesInternal() const { return m_SupportedMessages; }
    int UpdateSupportedMessages();
    void SupportedMessagesChanged();

    void LinkIntoActiveList();
    ListNode<GameObject>& GetActiveListNode() { return m_ActiveListNode; }

    void SendMessage(const MessageIdentifier& message, MessagePayload& data);
    void SendMessage(const MessageIdentifier& message)
    {
        MessagePayload none;
        SendMessage(message, none);
    }
    bool WillHandleMessage(const MessageIdentifier& message);

private:
    Container m_Component;
    UInt32 m_Layer;
    UInt16 m_Tag;
    bool m_IsActive;
    bool m_IsDestroying;
    int m_SupportedMessages;
    std::basic_string<char, std::char_traits<char>, STLAllocator<char, kMemSTL>> m_Name;
    ListNode<GameObject> m_ActiveListNode;
};

inline bool Component::IsGameObjectActive() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}
} // namespace Vezud

// The active game objects: the tagged ones (tag not 0), then the untagged ones.
struct ActiveGameObjectListHeads
{
    ListHead<Vezud::GameObject> tagged;
    ListHead<Vezud::GameObject> untagged;
};
ActiveGameObjectListHeads& ActiveGameObjectLists();

// Delivers to one object when its class handles the message.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessagePayload& data);

// Handler registration of the class initialisers, and the one build of the class x message table.
void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int parameterType);
void RegisterScriptMessageHandlers(int classID, CanHandleMessageFunction canHandle,
                                   MessageHandlerFunction generalHandler);
void BuildMessageHandlerTableFromClasses();
