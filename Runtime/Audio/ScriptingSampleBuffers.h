#pragma once

#include <memory>

// The managed float arrays through which sample blocks reach scripts: pinned, one per length, made once and
// reused. A managed array's length is never rewritten (the runtime derives the object's size from it). The
// scripting host installs the factory; without it there are none.
class ScriptingSampleBuffers
{
public:
    virtual ~ScriptingSampleBuffers() = default;
    // The array of exactly length floats for buffer 0 or 1 (a managed array), its elements through GetData.
    virtual void* GetArray(int buffer, int length) = 0;
    virtual float* GetData(void* array) = 0;
    // The longest array buffer 0 hands out.
    virtual int GetCapacity(int buffer) const = 0;

    typedef std::unique_ptr<ScriptingSampleBuffers> (*Factory)(int firstLength, int secondLength);
    static void SetFactory(Factory factory);
    static std::unique_ptr<ScriptingSampleBuffers> Create(int firstLength, int secondLength);
};
