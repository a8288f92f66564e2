#include "Platform/Window/ScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
const std::streamoff kMaxFileBytes = 64 << 20;

// Splits a line into words; a double-quoted word may hold spaces and the escapes \" \\ \n.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted, std::string& error)
{
    size_t i = 0;
    while (i < line.size())
    {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        std::string word;
        if (c == '"')
        {
            ++i;
            bool closed = false;
            while (i < line.size())
            {
                char d = line[i++];
                if (d == '"')
                {
                    closed = true;
                    break;
                }
                if (d == '\\')
                {
                    if (i >= line.size())
                        break;
                    d = line[i++];
                    if (d == 'n')
                        d = '\n';
                    else if (d != '"' && d != '\\')
                    {
                        error = std::string("unknown escape '\\") + d + "'";
                        return false;
                    }
                }
                word += d;
            }
            if (!closed)
            {
                error = "unterminated quoted text";
                return false;
            }
            words.push_back(word);
            quoted.push_back(true);
            continue;
        }
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
            word += line[i++];
        words.push_back(word);
        quoted.push_back(false);
    }
    return true;
}

bool ParseInt(const std::string& word, long low, long high, int& value)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = int(parsed);
    return true;
}

bool ParseFloat(const std::string& word, float& value)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(word.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > 1e7)
        return false;
    value = float(parsed);
    return true;
}

// One line into an event; false with the reason in `error`. `fingersDown` follows the file's touches.
bool ParseLine(const std::vector<std::string>& words, const std::vector<bool>& quoted, int previousFrame,
               bool* fingersDown, ScriptedInputEvent& event, std::string& error)
{
    if (!ParseInt(words[0], 0, 100000000, event.frame))
    {
        error = "the frame number '" + words[0] + "' is not a number from 0";
        return false;
    }
    if (event.frame < previousFrame)
    {
        error = "frame " + words[0] + " comes after frame " + std::to_string(previousFrame);
        return false;
    }
    if (words.size() < 2)
    {
        error = "a kind must follow the frame number";
        return false;
    }
    const std::string& kind = words[1];
    const size_t count = words.size() - 2;
    auto expect = [&](size_t wanted, const char* form)
    {
        if (count == wanted)
            return true;
        error = std::string("expected ") + form;
        return false;
    };

    if (kind == "touch")
    {
        if (!expect(4, "'touch began|moved|ended <finger> <x> <y>'"))
            return false;
        const std::string& phase = words[2];
        if (phase == "began")
            event.kind = ScriptedInputEvent::kTouchBegan;
        else if (phase == "moved")
            event.kind = ScriptedInputEvent::kTouchMoved;
        else if (phase == "ended")
            event.kind = ScriptedInputEvent::kTouchEnded;
        else
        {
            error = "unknown touch phase '" + phase + "' (began, moved or ended)";
            return false;
        }
        if (!ParseInt(words[3], 0, ScriptedInput::kMaxFingers - 1, event.id))
        {
            error = "the finger '" + words[3] + "' is not a number from 0 to 31";
            return false;
        }
        if (!ParseFloat(words[4], event.values[0]) || !ParseFloat(words[5], event.values[1]))
        {
            error = "the position '" + words[4] + " " + words[5] + "' is not two numbers";
            return false;
        }
        const bool down = fingersDown[event.id];
        if (event.kind == ScriptedInputEvent::kTouchBegan && down)
        {
            error = "finger " + words[3] + " is already down";
            return false;
        }
        if (event.kind != ScriptedInputEvent::kTouchBegan && !down)
        {
            error = "finger " + words[3] + " is not down";
            return false;
        }
        fingersDown[event.id] = event.kind != ScriptedInputEvent::kTouchEnded;
        return true;
    }
    if (kind == "tilt")
    {
        event.kind = ScriptedInputEvent::kTilt;
        if (!expect(3, "'tilt <x> <y> <z>'"))
            return false;
        for (int i = 0; i < 3; ++i)
        {
            if (!ParseFloat(words[2 + i], event.values[i]))
            {
                error = "the tilt value '" + words[2 + i] + "' is not a number";
                return false;
            }
        }
        return true;
    }
    if (kind == "key")
    {
        event.kind = ScriptedInputEvent::kKey;
        if (!expect(2, "'key <code or \"name\"> down|up'"))
            return false;
        if (!ParseInt(words[2], 1, InputManager::kKeyCount - 1, event.id))
        {
            event.id = NameToKeyCode(words[2]);
            if (event.id == 0)
            {
                error = "unknown key '" + words[2] + "'";
                return false;
            }
        }
        if (words[3] != "down" && words[3] != "up")
        {
            error = "a key is 'down' or 'up', not '" + words[3] + "'";
            return false;
        }
        event.down = words[3] == "down";
        return true;
    }
    if (kind == "text")
    {
        event.kind = ScriptedInputEvent::kText;
        if (count != 1 || !quoted[2])
        {
            error = "expected 'text \"<text>\"'";
            return false;
        }
        if (!IsValidUTF8(words[2].data(), words[2].size()))
        {
            error = "the text is not UTF-8";
            return false;
        }
        event.text = words[2];
        return true;
    }
    if (kind == "orientation")
    {
        event.kind = ScriptedInputEvent::kOrientation;
        if (!expect(1, "'orientation <1..4>'"))
            return false;
        if (!ParseInt(words[2], 1, 4, event.id))
        {
            error = "the orientation '" + words[2] + "' is not 1, 2, 3 or 4";
            return false;
        }
        return true;
    }
    if (kind == "focus")
    {
        event.kind = ScriptedInputEvent::kFocus;
        if (!expect(1, "'focus 0|1'"))
            return false;
        if (!ParseInt(words[2], 0, 1, event.id))
        {
            error = "focus is 0 (lost) or 1 (gained), not '" + words[2] + "'";
            return false;
        }
        return true;
    }
    error = "unknown kind '" + kind + "'";
    return false;
}

// The fingers the scripted input and the window hold down, and the platform's tap counting.
struct Finger
{
    bool down = false;
    bool onKeyboard = false; // began on the on-screen keyboard: it goes there, not to the touch table
    float x = 0.0f;
    float y = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    int tapCount = 1;
};

struct TouchSource
{
    Finger fingers[ScriptedInput::kMaxFingers];
    // The last tap that ended: a new touch near it soon after counts on from it.
    double lastTapTime = -1.0;
    float lastTapX = 0.0f;
    float lastTapY = 0.0f;
    int lastTapCount = 0;
    double timeStep = 1.0 / 60.0;
};

// Scripted timestamps start at 1 s: the platform's clock (seconds since boot) never reads 0.
const double kScriptedTimeBase = 1.0;

TouchSource g_Source;

// Identities of the scripted fingers as platform touch objects.
const char g_FingerIdentities[ScriptedInput::kMaxFingers] = {};

const double kTapInterval = 0.35; // seconds between the end of a tap and the next touch
const float kTapDistance = 24.0f; // view points

float Distance(float ax, float ay, float bx, float by)
{
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

void DeliverTouch(const ScriptedInputEvent& event, double time)
{
    Finger& finger = g_Source.fingers[event.id];
    const float x = event.values[0];
    const float y = event.values[1];
    int phase = kTouchMoved;
    if (event.kind == ScriptedInputEvent::kTouchBegan)
    {
        if (finger.down)
            return;
        phase = kTouchBegan;
        finger.down = true;
        finger.onKeyboard = KeyboardTouchHit(x, y);
        finger.x = finger.startX = x;
        finger.y = finger.startY = y;
        const bool continues = g_Source.lastTapCount > 0 && time - g_Source.lastTapTime <= kTapInterval &&
                               Distance(x, y, g_Source.lastTapX, g_Source.lastTapY) <= kTapDistance;
        finger.tapCount = continues ? g_Source.lastTapCount + 1 : 1;
    }
    else
    {
        if (!finger.down)
            return;
        if (event.kind == ScriptedInputEvent::kTouchEnded)
            phase = kTouchEnded;
    }

    if (finger.onKeyboard)
    {
        if (phase == kTouchEnded)
        {
            finger.down = false;
            KeyboardTap(x, y);
        }
        return;
    }

    PlatformTouch touch;
    touch.identity = &g_FingerIdentities[event.id];
    touch.previousX = phase == kTouchBegan ? x : finger.x;
    touch.previousY = phase == kTouchBegan ? y : finger.y;
    touch.x = x;
    touch.y = y;
    touch.phase = phase;
    touch.tapCount = finger.tapCount;
    touch.timestamp = time;
    finger.x = x;
    finger.y = y;

    PlatformTouchList changed(1, touch);
    PlatformTouchList all;
    for (int i = 0; i < ScriptedInput::kMaxFingers; ++i)
    {
        const Finger& other = g_Source.fingers[i];
        if (!other.down || other.onKeyboard)
            continue;
        if (i == event.id)
        {
            all.push_back(touch);
            continue;
        }
        PlatformTouch held;
        held.identity = &g_FingerIdentities[i];
        held.x = held.previousX = other.x;
        held.y = held.previousY = other.y;
        held.phase = kTouchStationary;
        held.tapCount = other.tapCount;
        held.timestamp = time;
        all.push_back(held);
    }
    ProcessTouches(changed, all);

    if (phase == kTouchEnded)
    {
        finger.down = false;
        if (Distance(x, y, finger.startX, finger.startY) <= kTapDistance)
        {
            g_Source.lastTapTime = time;
            g_Source.lastTapX = x;
            g_Source.lastTapY = y;
            g_Source.lastTapCount = finger.tapCount;
        }
        else
        {
            g_Source.lastTapCount = 0;
        }
    }
}

void DeliverKey(const ScriptedInputEvent& event)
{
    if (IsKeyboardVisible())
    {
        // The on-screen keyboard takes the typing; keys do not reach the game meanwhile.
        if (!event.down)
            return;
        if (event.id == 8)
            KeyboardDeleteBackward();
        else if (event.id == 13)
            KeyboardPressReturn();
        else if (event.id == 271)
            KeyboardPressDone();
        return;
    }
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(event.id, event.down);
}
} // namespace

bool ScriptedInput::Load(const std::string& path, std::string& error)
{
    m_Events.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot open the scripted input file '" + path + "'";
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxFileBytes)
    {
        error = "the scripted input file '" + path + "' cannot be read or is larger than 64 MiB";
        return false;
    }
    file.seekg(0, std::ios::beg);
    std::string contents(size_t(size), '\0');
    if (size > 0 && !file.read(&contents[0], size))
    {
        error = "cannot read the scripted input file '" + path + "'";
        return false;
    }
    return Parse(contents, path, error);
}

bool ScriptedInput::Parse(const std::string& contents, const std::string& name, std::string& error)
{
    m_Events.clear();
    std::vector<ScriptedInputEvent> events;
    bool fingersDown[kMaxFingers] = {};
    int previousFrame = 0;
    int lineNumber = 0;
    size_t start = 0;
    while (start < contents.size())
    {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        const std::string line = contents.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        std::vector<std::string> words;
        std::vector<bool> quoted;
        std::string reason;
        ScriptedInputEvent event;
        event.line = lineNumber;
        if (line.find('\0') != std::string::npos)
            reason = "the line holds a NUL byte";
        else if (SplitWords(line, words, quoted, reason) && words.empty())
            continue;
        if (reason.empty() && ParseLine(words, quoted, previousFrame, fingersDown, event, reason))
        {
            previousFrame = event.frame;
            events.push_back(event);
            continue;
        }
        error = name + ":" + std::to_string(lineNumber) + ": " + reason;
        return false;
    }
    m_Events.swap(events);
    return true;
}

std::vector<ScriptedInputEvent> ScriptedInput::EventsForFrame(int frame) const
{
    // The events are in frame order (the reader refuses a frame that goes back).
    const auto first = std::lower_bound(m_Events.begin(), m_Events.end(), frame,
                                        [](const ScriptedInputEvent& event, int value) { return event.frame < value; });
    const auto last = std::upper_bound(first, m_Events.end(), frame,
                                       [](int value, const ScriptedInputEvent& event) { return value < event.frame; });
    return std::vector<ScriptedInputEvent>(first, last);
}

void DeliverScriptedInputEvent(const ScriptedInputEvent& event)
{
    const double time = event.time >= 0.0 ? event.time : kScriptedTimeBase + double(event.frame) * g_Source.timeStep;
    switch (event.kind)
    {
    case ScriptedInputEvent::kTouchBegan:
    case ScriptedInputEvent::kTouchMoved:
    case ScriptedInputEvent::kTouchEnded:
        if (event.id >= 0 && event.id < ScriptedInput::kMaxFingers)
            DeliverTouch(event, time);
        break;
    case ScriptedInputEvent::kTilt:
        AddAccelerationSample(event.values[0], event.values[1], event.values[2], time);
        break;
    case ScriptedInputEvent::kKey:
        if (event.id > 0 && event.id < InputManager::kKeyCount)
            DeliverKey(event);
        break;
    case ScriptedInputEvent::kText:
        if (IsKeyboardVisible())
            KeyboardTypeText(event.text);
        else if (InputManager* input = GetInputManagerPtr())
            input->inputString += event.text;
        break;
    case ScriptedInputEvent::kOrientation:
    case ScriptedInputEvent::kFocus:
        break;
    }
}

void SetScriptedInputTimeStep(double seconds)
{
    if (seconds > 0.0 && std::isfinite(seconds))
        g_Source.timeStep = seconds;
}

void ResetScriptedInputState()
{
    const double timeStep = g_Source.timeStep;
    g_Source = TouchSource();
    g_Source.timeStep = timeStep;
}
