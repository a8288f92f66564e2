/*
 * Keeps every constructed message definition in a singly linked list threaded through the
 * definitions, in construction order, so registering allocates nothing. BuildMessageMap walks that
 * list, picks definitions by their notification bit and keys copies by name, keeping the first and
 * logging each later one that disagrees; the map's order is the order that numbering uses. Copies
 * never join the list, destruction unlinks, and CleanupMessageIdentifiers resets every ID to -1.
 * The engine's own messages are defined at the end from the X-macro list.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Constant-initialised, so definitions in any unit may register before this unit's initialisers run.
MessageIdentifier* s_FirstRegistered = nullptr;
// The tail, so each new definition appends in constant time; both ends are null while the list is
// empty.
MessageIdentifier* s_LastRegistered = nullptr;

bool SameText(const char* a, const char* b)
{
    // Two nulls are equal; null never equals non-null text.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* name, UInt32 inOptions, SInt32 inParameterType,
                                     const char* inScriptParameterName)
    : messageName(name)
    , scriptParameterName(inScriptParameterName)
    , messageID(-1)
    , parameterType(inParameterType)
    , options(inOptions)
    , m_NextRegistered(nullptr)
    , m_Registered(true)
{
    if (s_LastRegistered != nullptr)
        s_LastRegistered->m_NextRegistered = this;
    else
        s_FirstRegistered = this;
    s_LastRegistered = this;
}

// Map insertion copies identifiers; a copy keeps the ID but not the link, so stored copies stay
// off the list and never unlink.
MessageIdentifier::MessageIdentifier(const MessageIdentifier& other)
    : messageName(other.messageName)
    , scriptParameterName(other.scriptParameterName)
    , messageID(other.messageID)
    , parameterType(other.parameterType)
    , options(other.options)
    , m_NextRegistered(nullptr)
    , m_Registered(false)
{
}

// Link and registration stay untouched, so an assigned registered definition keeps its place in
// the list.
MessageIdentifier& MessageIdentifier::operator=(const MessageIdentifier& other)
{
    messageName = other.messageName;
    scriptParameterName = other.scriptParameterName;
    messageID = other.messageID;
    parameterType = other.parameterType;
    options = other.options;
    return *this;
}

MessageIdentifier::~MessageIdentifier()
{
    // A definition that goes away leaves the list, so numbering never walks a dead identifier.
    if (!m_Registered)
        return;
    // Linear search from the head; previous trails by one so the matching node can be spliced out,
    // and the head is updated when the match is first.
    MessageIdentifier* previous = nullptr;
    for (MessageIdentifier* it = s_FirstRegistered; it != nullptr; previous = it, it = it->m_NextRegistered)
        if (it == this)
        {
            (previous != nullptr ? previous->m_NextRegistered : s_FirstRegistered) = m_NextRegistered;
            // Removing the last node moves the tail back; removing the only node leaves both ends
            // null.
            if (s_LastRegistered == this)
                s_LastRegistered = previous;
            return;
        }
}

MessageIdentifier* MessageIdentifier::GetFirstRegistered()
{
    return s_FirstRegistered;
}

MessageMap BuildMessageMap(bool notifications)
{
    MessageMap map;
    for (const MessageIdentifier* identifier = s_FirstRegistered; identifier != nullptr;
         identifier = identifier->GetNextRegistered())
    {
        const bool isNotification = (identifier->options & MessageIdentifier::kUseNotificationManager) != 0;
        // false keeps message definitions and true keeps only notifications.
        if (isNotification != notifications)
            continue;
        std::string name(identifier->messageName);
        MessageMap::iterator found = map.find(name);
        if (found == map.end())
        {
            map.insert(std::make_pair(name, *identifier));
            continue;
        }
        // Each field is checked separately, so one later definition can log up to three errors,
        // and it never replaces the first.
        const MessageIdentifier& first = found->second;
        if (first.parameterType != identifier->parameterType)
            ErrorString("There are conflicting definitions of the message: " + name +
                        ". The parameter of one message has to be the same across all definitions of that message.");
        if (!SameText(first.scriptParameterName, identifier->scriptParameterName))
            ErrorString("There are conflicting definitions of the message: " + name +
                        ". The parameter of one message has to be the same across all definitions of that message.");
        if (first.options != identifier->options)
            ErrorString("There are conflicting options of the message: " + name);
    }
    return map;
}

void CleanupMessageIdentifiers()
{
    for (MessageIdentifier* identifier = s_FirstRegistered; identifier != nullptr;
         identifier = identifier->GetNextRegistered())
        identifier->messageID = -1;
}

#define VEZUD_DEFINE_MESSAGE(identifier, name, options, parameter, scriptName)                                         \
    MessageIdentifier identifier(name, options, parameter, scriptName);
// Expands to one global identifier per listed message, and each registers during static
// initialisation.
VEZUD_ENGINE_MESSAGES(VEZUD_DEFINE_MESSAGE)
#undef VEZUD_DEFINE_MESSAGE
