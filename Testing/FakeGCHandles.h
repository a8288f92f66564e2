#pragma once

#include "Runtime/BaseClasses/ScriptingGCHandle.h"

// An in-process handle table standing in for the managed runtime's collector, installed while it lives.
// Collect() plays a collection: targets held only by weak handles are gone afterwards.
class FakeGCHandles
{
public:
    FakeGCHandles();
    ~FakeGCHandles();

    void Collect();
    int LiveHandleCount() const;
    // Wrappers whose cached native pointer was cleared.
    int ClearedPointerCount(ScriptingObjectPtr wrapper) const;
};
