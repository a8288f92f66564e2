/*
 * Builds a two-way table between key codes and their names on first use, and answers lookups in
 * both directions. The names map is filled range by range; the reverse map is then derived from
 * it. The static table is built once and is only read after that.
 */
#include "Runtime/Utilities/KeyCodes.h"

#include <map>

#include "Runtime/Utilities/Word.h"

namespace
{
struct KeyTable
{
    std::map<int, std::string> names;
    std::map<std::string, int> codes;
};

KeyTable BuildKeyTable()
{
    KeyTable table;
    std::map<int, std::string>& n = table.names;
    const int singles[] = {8, 9, 12, 13, 19, 27, 32};
    const char* singleNames[] = {"backspace", "tab", "clear", "return", "pause", "escape", "space"};
    // Each singles entry pairs by index with the name in singleNames.
    for (int i = 0; i < 7; ++i)
        n[singles[i]] = singleNames[i];
    // Each code in these ranges is named by its own character; 37 is skipped and gets no name.
    for (int c = 33; c <= 64; ++c)
        if (c != 37)
            n[c] = std::string(1, char(c));
    for (int c = 91; c <= 96; ++c)
        n[c] = std::string(1, char(c));
    for (int c = 97; c <= 122; ++c)
        n[c] = std::string(1, char(c));
    n[127] = "delete";
    // Codes 160 to 255 are numbered from 0, so 160 is "world 0".
    for (int c = 160; c <= 255; ++c)
        n[c] = Format("world %d", c - 160);
    for (int c = 256; c <= 265; ++c)
        n[c] = Format("[%d]", c - 256);
    const char* keypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]"};
    for (int i = 0; i < 5; ++i)
        n[266 + i] = keypad[i];
    const char* navigation[] = {"enter",  "equals", "up",  "down",    "right",    "left",
                                "insert", "home",   "end", "page up", "page down"};
    for (int i = 0; i < 11; ++i)
        n[271 + i] = navigation[i];
    for (int i = 1; i <= 15; ++i)
        n[281 + i] = Format("f%d", i);
    const char* modifiers[] = {"numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
                               "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
                               "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
                               "break",       "menu",      "power",       "euro",        "undo"};
    for (int i = 0; i < 23; ++i)
        n[300 + i] = modifiers[i];
    for (int i = 0; i <= 6; ++i)
        n[323 + i] = Format("mouse %d", i);
    for (int b = 0; b < 20; ++b)
        n[330 + b] = Format("joystick button %d", b);
    // Joystick j, button b is 330 + 20 * j + b: joystick 2, button 3 is 373. The largest code,
    // 569, is kKeyCodeCount - 1.
    for (int j = 1; j <= 11; ++j)
        for (int b = 0; b < 20; ++b)
            n[330 + 20 * j + b] = Format("joystick %d button %d", j, b);
    // The names are visited in ascending code order, so if two codes shared a name the higher code
    // would win.
    for (const auto& entry : n)
        table.codes[entry.second] = entry.first;
    return table;
}

const KeyTable& Keys()
{
    static const KeyTable table = BuildKeyTable();
    return table;
}

} // namespace

std::string KeyCodeToName(int code)
{
    std::map<int, std::string>::const_iterator found = Keys().names.find(code);
    return found != Keys().names.end() ? found->second : std::string();
}

int NameToKeyCode(const std::string& name)
{
    std::map<std::string, int>::const_iterator found = Keys().codes.find(name);
    // 0 for a name not in the table; the match is exact and case-sensitive.
    return found != Keys().codes.end() ? found->second : 0;
}
