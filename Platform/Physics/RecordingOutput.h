/*
 * Records every error code and message the physics layer reports so tests can compare them.
 * Assertion messages are kept without a code, and printed text is dropped.
 */
#pragma once

#include <string>
#include <vector>

#include "Platform/Physics/Physics.h"

// For the physics layer's tests: keeps what the layer reports.
class RecordingOutput final : public Physics::OutputStream
{
public:
    void ReportError(int code, const char* message, const char*, int) override
    {
        codes.push_back(code);
        messages.push_back(message);
    }
    int ReportAssertViolation(const char* message, const char*, int) override
    {
        messages.push_back(message);
        return 0;
    }
    void Print(const char*) override {}

    std::vector<int> codes;
    std::vector<std::string> messages;
};
