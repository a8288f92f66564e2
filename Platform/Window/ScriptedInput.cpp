/*
 * Reads a scripted input file into a frame-ordered list of events and hands out each frame's
 * events. Load reads the whole file into memory and passes it to Parse. Parse splits it into
 * lines, turns each line into words with SplitWords, and turns each word list into one event with
 * ParseLine, carrying the last frame number and the fingers that are down from line to line. The
 * first bad line stops parsing with a message naming the file and line. Stored events are replaced
 * only after every line has parsed, so a failed parse leaves none. EventsForFrame relies on the
 * frame order that Parse enforces.
 */
#include "Platform/Window/ScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Runtime/Utilities/KeyCodes.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
// 64 shifted left by 20 is 67108864 bytes, that is 64 MiB.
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
        // Outside quotes, '#' ends the line; inside quotes it is kept as text.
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
                    // A backslash as the last character leaves the word unclosed, which is
                    // reported as unterminated.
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
            // The quoted flag lets ParseLine require quotes for text; "" gives an empty quoted
            // word.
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

// Accepts only a whole decimal number in [low, high]; trailing characters, overflow of long and an
// empty word all fail. A leading sign, as in +5, is accepted by strtol. On failure value is left
// unchanged.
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
    // Rejects NaN, infinities and magnitudes above 1e7, so nan and 1e40 both fail; values in range
    // are narrowed to float.
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > 1e7)
        return false;
    value = float(parsed);
    return true;
}

// One line into an event; false with the reason in `error`. `fingersDown` follows the file's touches.
bool ParseLine(const std::vector<std::string>& words, const std::vector<bool>& quoted, int previousFrame,
               bool* fingersDown, ScriptedInputEvent& event, std::string& error)
{
    // words is never empty here, because Parse skips lines without words. The frame may be at most
    // 100000000.
    if (!ParseInt(words[0], 0, 100000000, event.frame))
    {
        error = "the frame number '" + words[0] + "' is not a number from 0";
        return false;
    }
    // Equal frames are allowed, so several lines can share a frame.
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
    // count is the number of words after the kind; each kind checks it with expect.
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
        // The 31 in the message is kMaxFingers - 1.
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
        // fingersDown changes only after every check has passed, so a rejected line leaves it as
        // it was; a finger that has ended can begin again.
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
        // A word that is not an in-range key code, whether a name or an out-of-range number such
        // as 570, is looked up with NameToKeyCode, where 0 means no such key.
        if (!ParseInt(words[2], 1, kKeyCodeCount - 1, event.id))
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
        // count is checked first, so quoted[2] is read only when that word exists.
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
} // namespace

bool ScriptedInput::Load(const std::string& path, std::string& error)
{
    // Cleared first, so a failure before Parse also leaves no events.
    m_Events.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot open the scripted input file '" + path + "'";
        return false;
    }
    // The size comes from seeking to the end; tellg gives -1 when that fails, which the check
    // below rejects.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxFileBytes)
    {
        error = "the scripted input file '" + path + "' cannot be read or is larger than 64 MiB";
        return false;
    }
    file.seekg(0, std::ios::beg);
    std::string contents(size_t(size), '\0');
    // An empty file skips the read and parses as no events.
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
    // One flag per finger id 0..31, set by began and cleared by ended.
    bool fingersDown[kMaxFingers] = {};
    int previousFrame = 0;
    int lineNumber = 0;
    size_t start = 0;
    while (start < contents.size())
    {
        size_t end = contents.find('\n', start);
        // The last line need not end with a newline. A trailing newline adds no empty line,
        // because start then equals the size.
        if (end == std::string::npos)
            end = contents.size();
        // A '\r' left before the newline is skipped by SplitWords as whitespace, so CRLF files
        // parse.
        const std::string line = contents.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        std::vector<std::string> words;
        std::vector<bool> quoted;
        std::string reason;
        ScriptedInputEvent event;
        event.line = lineNumber;
        // A NUL is refused before splitting; the line then falls through to the error below,
        // because reason is no longer empty.
        if (line.find('\0') != std::string::npos)
            reason = "the line holds a NUL byte";
        else if (SplitWords(line, words, quoted, reason) && words.empty())
            continue;
        // reason is empty here only when SplitWords produced words; a SplitWords failure keeps its
        // reason and reaches the error.
        if (reason.empty() && ParseLine(words, quoted, previousFrame, fingersDown, event, reason))
        {
            previousFrame = event.frame;
            events.push_back(event);
            continue;
        }
        // For example, a bad second line of text named f gives f:2: followed by the reason.
        error = name + ":" + std::to_string(lineNumber) + ": " + reason;
        return false;
    }
    // The stored list is replaced only here, after the whole text has parsed.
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
