// Scripted input: a text file of events, one per line, keyed by frame number, that drives the same input paths a
// window does. Headless runs and automated plays use it; the device layer delivers the events
// (PlatformDependent/dAvodaVovoru/ScriptedInputDelivery.h).
//
//   <frame> touch began|moved|ended <finger> <x> <y>   finger 0..31; x, y in view points, origin top-left
//   <frame> tilt <x> <y> <z>                           one accelerometer sample, in g
//   <frame> key <code or "name"> down|up               key code 1..569 or a name of the key table
//   <frame> text "<text>"                              typed text (escapes \" \\ \n)
//   <frame> orientation <1..4>                         engine orientation (for the shell)
//   <frame> focus <0|1>                                window focus lost or gained (for the shell)
//
// Frames count from 0 and never go back; '#' starts a comment; blank lines are allowed.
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
    bool down = true;            // key pressed or released
    double time = -1.0;          // seconds; negative: 1 + frame x the scripted time step
};

class ScriptedInput
{
public:
    enum
    {
        kMaxFingers = 32
    };

    // Reads the whole file; a malformed line fails with an error naming the line, and nothing is kept.
    bool Load(const std::string& path, std::string& error);
    // The same for text already in memory; `name` stands for the file in messages.
    bool Parse(const std::string& contents, const std::string& name, std::string& error);
    // The events of one frame, in file order.
    std::vector<ScriptedInputEvent> EventsForFrame(int frame) const;
    bool Empty() const { return m_Events.empty(); }
    const std::vector<ScriptedInputEvent>& Events() const { return m_Events; }

private:
    std::vector<ScriptedInputEvent> m_Events;
};
