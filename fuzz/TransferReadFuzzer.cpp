// Reads the composite test classes from arbitrary bytes through the binary read transfer, with and
// without file references, then writes them back and reads the result again.

#include <cstdint>

#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/SerializeTestClasses.h"

namespace
{
void DropConsole(LogType, const char*, void*) {}

Object* s_Objects[3];
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(&DropConsole, nullptr);
    RegisterSerializeTestClasses();
    s_Objects[0] = ProduceObject<TestMixedObject>();
    s_Objects[1] = ProduceObject<TestNestedObject>();
    s_Objects[2] = ProduceObject<TestBlobObject>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Object& object = *s_Objects[data[0] % 3];
    TransferInstructionFlags flags = (data[0] & 4) ? kReadWriteFromSerializedFile : 0;
    ReadObjectFromBuffer(object, data + 1, size - 1, flags);
    // Whatever was read must survive its own round trip unchanged in size.
    SerializeBuffer first;
    WriteObjectToBuffer(object, first);
    if (!ReadObjectFromBuffer(object, first.data(), first.size()))
        __builtin_trap();
    SerializeBuffer second;
    WriteObjectToBuffer(object, second);
    if (first != second)
        __builtin_trap();
    return 0;
}
