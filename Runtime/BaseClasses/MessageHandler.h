#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/DynamicBitset.h"
#include "Runtime/Utilities/Types.h"

class Object;

typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessagePayload& payload);
typedef bool (*CanHandleMessageFunction)(Object* receiver, int messageID, MessagePayload& payload);

// The message handlers one class registered, by message ID.
class ClassMessageHandlers
{
public:
    // Grows both arrays to messageID + 1 entries when needed.
    void RegisterHandler(int messageID, MessageHandlerFunction handler, int parameterType);
    // The general handler receives every message the class has no own handler for (script components).
    void SetScriptHandlers(MessageHandlerFunction generalHandler, CanHandleMessageFunction canHandle);

    // 0 when none or beyond the arrays.
    int HandlerParameterType(int messageID) const;
    MessageHandlerFunction GetHandler(int messageID) const;
    bool HasHandler(const MessageIdentifier& identifier) const;
    bool WillHandle(Object* receiver, const MessageIdentifier& identifier) const;
    // The registered handler, else the general one; nothing when the class has neither.
    void Call(Object* receiver, int messageID, MessagePayload& payload) const;
    // Takes the base's handlers where this record has none, and its general handler when this has none.
    void AddBaseHandlers(const ClassMessageHandlers& base);

    MessageHandlerFunction GetGeneralHandler() const { return m_GeneralHandler; }
    size_t GetHandlerCount() const { return m_Handlers.size(); }

private:
    std::vector<MessageHandlerFunction, STLAllocator<MessageHandlerFunction, kMemPermanent>> m_Handlers;
    std::vector<int, STLAllocator<int, kMemPermanent>> m_ParameterTypes;
    MessageHandlerFunction m_GeneralHandler = nullptr;
    CanHandleMessageFunction m_CanHandle = nullptr;
};

typedef std::vector<ClassMessageHandlers, STLAllocator<ClassMessageHandlers, kMemPermanent>> ClassMessageHandlerList;

// The class x message table: whether class C handles message M is one bit test, and a send calls the
// class's handler directly.
class MessageHandler
{
public:
    // Numbers the messages that are not notifications by byte-wise name order.
    void NumberMessages();
    // Copies the per-class records (indexed by class ID) and fills the bit table.
    void BuildTable(const ClassMessageHandlerList& records);

    // False outside the table.
    bool HasMessageCallback(int classID, int messageID) const
    {
        if (classID < 0 || messageID < 0 || classID >= m_ClassCount || messageID >= m_MessageCount)
            return false;
        return m_Supported.Test(size_t(classID) + size_t(messageID) * size_t(m_ClassCount));
    }
    // Switches one class's handling of a message on or off; nothing outside the table.
    void SetMessageEnabled(int classID, int messageID, bool enabled)
    {
        if (classID < 0 || messageID < 0 || classID >= m_ClassCount || messageID >= m_MessageCount)
            return;
        m_Supported.Set(size_t(classID) + size_t(messageID) * size_t(m_ClassCount), enabled);
    }
    bool WillHandle(Object* receiver, int classID, int messageID) const;
    void HandleMessage(Object* receiver, int classID, int messageID, MessagePayload& payload) const;

    MessageIdentifier GetMessageIdentifier(int messageID) const;
    const char* GetMessageName(int messageID) const;
    int GetMessageParameterType(int messageID) const;
    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    // -1 for an unknown name.
    int MessageNameToID(const std::string& name) const;

private:
    DynamicBitset m_Supported;
    ClassMessageHandlerList m_Records;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier, STLAllocator<MessageIdentifier, kMemPermanent>> m_Messages;
    std::map<std::string, int, std::less<std::string>, STLAllocator<std::pair<const std::string, int>, kMemPermanent>>
        m_MessageNameToIndex;
};

MessageHandler& MessageHandlerInstance();
