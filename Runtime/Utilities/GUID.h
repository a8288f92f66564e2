#pragma once

#include <string>

#include "Runtime/Utilities/Types.h"

// A random 128-bit identifier; its text is 32 lowercase hex digits, each word least significant digit first.
struct GUID
{
    UInt32 data[4] = {0, 0, 0, 0};

    void Generate();
    bool operator==(const GUID& other) const = default;
};

std::string GUIDToText(const GUID& guid);
