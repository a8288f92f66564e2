// Reads arbitrary bytes as a scripted-input file. A refused file keeps no events; an accepted one holds only
// events in range with frames that never go back, and delivering all of them to the input module is safe.

#include <cstdint>
#include <string>

#include "PlatformDependent/dAvodaVovoru/ScriptedInputDelivery.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    const std::string contents(reinterpret_cast<const char*>(data), size);
    ScriptedInput input;
    std::string error;
    if (!input.Parse(contents, "fuzz", error))
    {
        if (!input.Empty() || error.rfind("fuzz:", 0) != 0)
            __builtin_trap();
        return 0;
    }
    InitializeInput();
    ResetScriptedInputState();
    int frame = 0;
    for (const ScriptedInputEvent& event : input.Events())
    {
        if (event.frame < frame || event.line < 1)
            __builtin_trap();
        switch (event.kind)
        {
        case ScriptedInputEvent::kTouchBegan:
        case ScriptedInputEvent::kTouchMoved:
        case ScriptedInputEvent::kTouchEnded:
            if (event.id < 0 || event.id >= ScriptedInput::kMaxFingers)
                __builtin_trap();
            break;
        case ScriptedInputEvent::kKey:
            if (event.id < 1 || event.id >= kKeyCodeCount)
                __builtin_trap();
            break;
        default:
            break;
        }
        while (frame < event.frame && frame < 1000)
        {
            AdvanceInputFrame();
            ++frame;
        }
        frame = event.frame;
        DeliverScriptedInputEvent(event);
    }
    AdvanceInputFrame();
    return 0;
}
