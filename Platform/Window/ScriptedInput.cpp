#include "Platform/Window/ScriptedInput.h"

// First cut: the file format and the delivery grow here.
bool ScriptedInput::Load(const std::string& path, std::string& error)
{
    m_Events.clear();
    error = "scripted input is not supported yet: '" + path + "'";
    return false;
}

std::vector<ScriptedInputEvent> ScriptedInput::EventsForFrame(int frame) const
{
    std::vector<ScriptedInputEvent> events;
    for (const ScriptedInputEvent& event : m_Events)
        if (event.frame == frame)
            events.push_back(event);
    return events;
}

void DeliverScriptedInputEvent(const ScriptedInputEvent&) {}
