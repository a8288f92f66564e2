#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Constant-initialised, so definitions in any unit may register before this unit's initialisers run.
MessageIdentifier::RegisteredMessages* s_Registered = nullptr;

bool SameText(const char* a, const char* b)
{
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
    , m_Registered(true)
{
    if (s_Registered == nullptr)
        s_Registered = VEZUD_NEW(RegisteredMessages, kMemPermanent)();
    s_Registered->push_back(this);
}

MessageIdentifier::MessageIdentifier(const MessageIdentifier& other)
    : messageName(other.messageName)
    , scriptParameterName(other.scriptParameterName)
    , messageID(other.messageID)
    , parameterType(other.parameterType)
    , options(other.options)
    , m_Registered(false)
{
}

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
    if (!m_Registered || s_Registered == nullptr)
        return;
    RegisteredMessages::iterator found = std::find(s_Registered->begin(), s_Registered->end(), this);
    if (found != s_Registered->end())
        s_Registered->erase(found);
}

MessageIdentifier::RegisteredMessages* MessageIdentifier::GetRegisteredMessages()
{
    return s_Registered;
}

MessageMap BuildMessageMap(bool notifications)
{
    MessageMap map;
    if (s_Registered == nullptr)
        return map;
    for (const MessageIdentifier* identifier : *s_Registered)
    {
        const bool isNotification = (identifier->options & MessageIdentifier::kUseNotificationManager) != 0;
        if (isNotification != notifications)
            continue;
        std::string name(identifier->messageName);
        MessageMap::iterator found = map.find(name);
        if (found == map.end())
        {
            map.insert(std::make_pair(name, *identifier));
            continue;
        }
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
    VezudDelete(s_Registered, kMemPermanent);
    s_Registered = nullptr;
}

#define VEZUD_DEFINE_MESSAGE(identifier, name, options, parameter, scriptName)                                         \
    MessageIdentifier identifier(name, options, parameter, scriptName);
VEZUD_ENGINE_MESSAGES(VEZUD_DEFINE_MESSAGE)
#undef VEZUD_DEFINE_MESSAGE
