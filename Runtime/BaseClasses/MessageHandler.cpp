/*
 * Dispatches messages to objects by class ID and message ID. Each ClassMessageHandlers record
 * keeps per-message handler pointers with their parameter types, plus an optional general script
 * handler and can-handle predicate, and can inherit from a base record. NumberMessages assigns
 * dense message IDs and writes them back into every registered MessageIdentifier. BuildTable then
 * reads those numbered messages to fill a class × message bitset from the records. Queries test
 * that bit, and sends go through the class's record.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include <algorithm>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// ---- ClassMessageHandlers ---------------------------------------------------------------------

void ClassMessageHandlers::RegisterHandler(int messageID, MessageHandlerFunction handler, int parameterType)
{
    // Negative IDs are dropped, which also keeps size_t(messageID) + 1 from wrapping.
    if (messageID < 0)
        return;
    // Both vectors grow together and stay the same length; new slots are null and 0. Registering
    // ID 5 into an empty record gives six slots, and only index 5 is set.
    if (m_Handlers.size() < size_t(messageID) + 1)
    {
        m_Handlers.resize(size_t(messageID) + 1, nullptr);
        m_ParameterTypes.resize(size_t(messageID) + 1, 0);
    }
    // Registering the same ID again replaces the earlier handler and its parameter type.
    m_Handlers[messageID] = handler;
    m_ParameterTypes[messageID] = parameterType;
}

void ClassMessageHandlers::SetScriptHandlers(MessageHandlerFunction generalHandler, CanHandleMessageFunction canHandle)
{
    m_GeneralHandler = generalHandler;
    m_CanHandle = canHandle;
}

int ClassMessageHandlers::HandlerParameterType(int messageID) const
{
    if (messageID < 0 || size_t(messageID) >= m_ParameterTypes.size())
        return 0;
    return m_ParameterTypes[messageID];
}

MessageHandlerFunction ClassMessageHandlers::GetHandler(int messageID) const
{
    if (messageID < 0 || size_t(messageID) >= m_Handlers.size())
        return nullptr;
    return m_Handlers[messageID];
}

bool ClassMessageHandlers::HasHandler(const MessageIdentifier& identifier) const
{
    if (GetHandler(identifier.messageID) != nullptr)
        return true;
    // The general handler counts only for messages flagged kSendToScripts. m_CanHandle is not
    // consulted, so the answer does not depend on any receiver.
    return m_GeneralHandler != nullptr && (identifier.options & MessageIdentifier::kSendToScripts) != 0;
}

bool ClassMessageHandlers::WillHandle(Object* receiver, const MessageIdentifier& identifier) const
{
    if (GetHandler(identifier.messageID) != nullptr)
        return true;
    if (m_GeneralHandler == nullptr || (identifier.options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    // Without a predicate, every script-flagged message is taken as handled.
    if (m_CanHandle == nullptr)
        return true;
    // The predicate gets a default-constructed payload, because no real argument exists at query
    // time.
    MessagePayload empty;
    return m_CanHandle(receiver, identifier.messageID, empty);
}

void ClassMessageHandlers::Call(Object* receiver, int messageID, MessagePayload& payload) const
{
    // No kSendToScripts check is made here. Any message without its own handler falls through to
    // the general handler.
    if (MessageHandlerFunction handler = GetHandler(messageID))
        handler(receiver, messageID, payload);
    else if (m_GeneralHandler != nullptr)
        m_GeneralHandler(receiver, messageID, payload);
}

void ClassMessageHandlers::AddBaseHandlers(const ClassMessageHandlers& base)
{
    // The record grows to the longer of the two, so every base index exists here; it never
    // shrinks.
    const size_t count = std::max(m_Handlers.size(), base.m_Handlers.size());
    m_Handlers.resize(count, nullptr);
    m_ParameterTypes.resize(count, 0);
    // Handlers this record already has always win, and the parameter type is copied with its
    // handler. If the derived record has ID 2 and the base has IDs 2 and 4, the derived record
    // keeps its own 2 and gains the base's 4.
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
        if (m_Handlers[i] == nullptr && base.m_Handlers[i] != nullptr)
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_ParameterTypes[i] = base.m_ParameterTypes[i];
        }
    // Only the general handler is inherited; m_CanHandle stays as this record set it.
    if (m_GeneralHandler == nullptr)
        m_GeneralHandler = base.m_GeneralHandler;
}

// ---- MessageHandler ----------------------------------------------------------------------------

void MessageHandler::NumberMessages()
{
    // IDs run densely from 0 to count-1 in the iteration order of the returned map.
    MessageMap map = BuildMessageMap(false);
    // Both containers are cleared, so calling this again renumbers from scratch.
    m_MessageNameToIndex.clear();
    m_Messages.clear();
    m_Messages.reserve(map.size());
    int counter = 0;
    for (MessageMap::value_type& entry : map)
    {
        m_MessageNameToIndex[entry.first] = counter;
        m_Messages.push_back(entry.second);
        m_Messages.back().messageID = counter;
        ++counter;
    }
    m_MessageCount = counter;

    // Each registered identifier whose name is found gets the same ID as the stored copy. Any
    // other identifier keeps its previous messageID.
    for (MessageIdentifier* identifier = MessageIdentifier::GetFirstRegistered(); identifier != nullptr;
         identifier = identifier->GetNextRegistered())
    {
        auto found = m_MessageNameToIndex.find(identifier->messageName);
        if (found != m_MessageNameToIndex.end())
            identifier->messageID = found->second;
    }
}

void MessageHandler::BuildTable(const ClassMessageHandlerList& records)
{
    // The position in the list is the class ID.
    m_Records = records;
    m_ClassCount = static_cast<int>(m_Records.size());
    // The count is read from m_Messages, so NumberMessages must run first. With no messages, the
    // table is empty and every bit query is false.
    m_MessageCount = static_cast<int>(m_Messages.size());
    m_Supported.Resize(size_t(m_ClassCount) * size_t(m_MessageCount));
    for (int c = 0; c < m_ClassCount; ++c)
        for (int m = 0; m < m_MessageCount; ++m)
        {
            const ClassMessageHandlers& record = m_Records[c];
            // The table uses HasHandler, not WillHandle, so it ignores per-receiver predicates.
            bool handled = record.HasHandler(m_Messages[m]);
            if (handled)
            {
                const int registered = record.HandlerParameterType(m);
                const int expected = m_Messages[m].parameterType;
                // A registered type of 0 matches any message. On a mismatch, the error is logged
                // and the bit is cleared.
                if (registered != 0 && registered != expected)
                {
                    ErrorString(Format("The message: %s in the class with classID: %d uses a parameter type that is "
                                       "different from the message's parameter type: %d != %d.",
                                       m_Messages[m].messageName, c, registered, expected));
                    handled = false;
                }
            }
            // Bits are laid out message-major: with 10 classes, class 3 and message 2 give bit 3 +
            // 2×10 = 23, the same formula HasMessageCallback uses.
            m_Supported.Set(size_t(c) + size_t(m) * size_t(m_ClassCount), handled);
        }
}

bool MessageHandler::WillHandle(Object* receiver, int classID, int messageID) const
{
    if (classID < 0 || classID >= m_ClassCount || messageID < 0 || messageID >= m_MessageCount)
        return false;
    // This asks the record directly rather than m_Supported, so bits changed by SetMessageEnabled
    // or cleared on a type mismatch do not affect it.
    return m_Records[classID].WillHandle(receiver, m_Messages[messageID]);
}

void MessageHandler::HandleMessage(Object* receiver, int classID, int messageID, MessagePayload& payload) const
{
    // Only classID is range-checked here. An out-of-range messageID makes the record's GetHandler
    // return null, so the call falls to the general handler.
    if (classID < 0 || classID >= m_ClassCount)
        return;
    m_Records[classID].Call(receiver, messageID, payload);
}

MessageIdentifier MessageHandler::GetMessageIdentifier(int messageID) const
{
    // The ID must be from 0 to GetMessageCount()-1; no range check is made.
    return m_Messages[messageID];
}

const char* MessageHandler::GetMessageName(int messageID) const
{
    return m_Messages[messageID].messageName;
}

int MessageHandler::GetMessageParameterType(int messageID) const
{
    return m_Messages[messageID].parameterType;
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    auto found = m_MessageNameToIndex.find(name);
    return found != m_MessageNameToIndex.end() ? found->second : -1;
}

MessageHandler& MessageHandlerInstance()
{
    // The instance is created on first call and never freed here.
    static MessageHandler* s_Instance = VEZUD_NEW(MessageHandler, kMemPermanent)();
    return *s_Instance;
}
