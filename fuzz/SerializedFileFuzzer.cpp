// Opens arbitrary bytes as a serialized file from memory blocks and reads every loadable object.

#include <cstdint>

#include "Runtime/Utilities/LogAssert.h"
#include "Testing/SerializeTestClasses.h"
#include "fuzz/FuzzedClasses.h"
#include "fuzz/SerializedFileInput.h"

namespace
{
void DropConsole(LogType, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(&DropConsole, nullptr);
    RegisterFuzzedClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadEveryObject(data, size, [](Object&) {});
    return 0;
}
