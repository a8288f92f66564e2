#pragma once

#include <string>

// Key codes 1 .. kKeyCodeCount - 1 (the mouse buttons from 323, the joystick buttons from 330).
constexpr int kKeyCodeCount = 570;

// The key table: exact names; 0 for an unknown name, "" for a code without a name.
std::string KeyCodeToName(int code);
int NameToKeyCode(const std::string& name);
