// Scripted input: a text file of events, one per line, keyed by frame number, that drives the same input paths a
// window does. Headless runs and automated plays use it.
#pragma once

#include <string>
#include <vector>

struct ScriptedInputEvent
{
    enum Kind
    {
        kTouchBegan,
        kTouchMoved,
        kTouchEnded,
        kTilt,
        kKey,
        kText,
        kOrientation, // handled by the shell: `id` is the engine orientation 1..4
        kFocus        // handled by the shell: `id` 1 gained, 0 lost
    };
    int frame = 0;
    Kind kind = kTouchBegan;
    int id = 0;                  // finger, key code, orientation or focus
    float values[3] = {0, 0, 0}; // position or tilt
    std::string text;            // typed text
    int line = 0;                // line of the file, for messages
};

class ScriptedInput
{
public:
    // Reads the whole file; a malformed line fails with an error naming the line, and nothing is kept.
    bool Load(const std::string& path, std::string& error);
    // The events of one frame, in file order.
    std::vector<ScriptedInputEvent> EventsForFrame(int frame) const;
    bool Empty() const { return m_Events.empty(); }

private:
    std::vector<ScriptedInputEvent> m_Events;
};

// Hands one input event (touch, tilt, key, text) to the engine's input; shell kinds are ignored here.
void DeliverScriptedInputEvent(const ScriptedInputEvent& event);
