// Internal calls of VezudEngine.Mathf.

#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// 0 counts as a power of two; unsigned, so the most negative value does not overflow.
MonoBoolean Mathf_IsPowerOfTwo(int value)
{
    const UInt32 bits = UInt32(value);
    return (bits & (bits - 1u)) == 0u ? 1 : 0;
}
} // namespace

void RegisterMathfBindings()
{
    VEZUD_BIND_RAW_INTERNAL_CALL(Mathf, IsPowerOfTwo);
}
