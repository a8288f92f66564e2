/*
 * Turns per-event platform touches into per-frame script touches held in sixteen slots, collects
 * the accelerometer samples of each input frame, and derives the input manager's mouse buttons,
 * position and GUI events from the touches. Callers hand each batch of changed touches, plus the
 * list of all live ones, to ProcessTouches, then call AdvanceInputFrame once per frame.
 * AdvanceInputFrame stamps untouched slots as stationary or ended, advances the frame counter and
 * runs the mouse emulation. The slots, frame counter, content scale and samples are file-level
 * state shared by every function, and InitializeInput must run before the first frame.
 */
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"

#include <algorithm>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Reports name this file the way the device's build does.
const char* const kInputSourceFile = "PlatformDependent/dAvodaVovoru/iPhoneInputImpl";
// Line number sent with the stale-touch report, next to kInputSourceFile.
const int kStaleTouchLine = 238;

TouchSlot g_Slots[kMaxTouchSlots];
// Slots compare their frameStamp with this counter; the frame just completed is always counter -
// 1.
uint32_t g_FrameCounter = 0;
float g_ContentScale = 1.0f;

Vector3f g_Acceleration;
std::vector<AccelerationSample, STLAllocator<AccelerationSample, kMemDefault>> g_Samples;
// -1 means no sample yet, which makes the first sample's deltaTime 0.
double g_LastSampleTime = -1.0;
// A sample arriving in any other frame first clears the list.
uint32_t g_LastSampleFrame = 0;

int g_DeviceOrientation = 1;
bool g_GeneratingOrientationNotifications = false;

// Mouse emulation.
unsigned g_PreviousActiveCount = 0;
Vector2f g_PreviousMeanPosition;
// Buttons 0 and 1 as last queued to the GUI, so each down or up is queued once per change.
bool g_ReportedButton[2] = {false, false};

bool IsEnded(int phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}

bool Contains(const PlatformTouchList& touches, const void* identity)
{
    for (const PlatformTouch& touch : touches)
        if (touch.identity == identity)
            return true;
    return false;
}

int FindSlot(const void* identity, uint32_t frame)
{
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        const TouchSlot& slot = g_Slots[i];
        // Skips slots already ending, and slots whose touch ended in this frame. The ended phase
        // keeps its slot so scripts see it, and a new touch with the same identity takes another
        // slot.
        if (slot.platformTouch != identity || IsEnded(slot.pendingEndPhase))
            continue;
        if (slot.frameStamp >= frame && IsEnded(slot.touch.phase))
            continue;
        return i;
    }
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        if (g_Slots[i].platformTouch == nullptr)
        {
            g_Slots[i].platformTouch = identity;
            return i;
        }
    }
    // With all 16 slots in use the caller drops the touch.
    return -1;
}

// Clears the per-frame accumulators when a slot's first event of a frame arrives.
void ResetSlot(TouchSlot& slot, int phase)
{
    slot.touch.positionDelta = Vector2f(0.0f, 0.0f);
    slot.touch.timeDelta = 0.0f;
    slot.touch.tapCount = 0;
    slot.touch.phase = phase;
    slot.pendingEndPhase = 0;
}

float ScreenHeight()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the height is 0, so flipped y values come out as the negated scaled
    // y.
    return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}
} // namespace

// Puts the whole module in its start-up state (the engine starts it once; tests start it per case).
void InitializeInput()
{
    // Starting at 1 makes the frameStamp of 0 written by ResetTouches older than the current
    // frame.
    g_FrameCounter = 1;
    ResetTouches();
    ClearAccelerationSamples();
    g_LastSampleTime = -1.0;
    g_LastSampleFrame = 0;
    g_PreviousActiveCount = 0;
    g_PreviousMeanPosition = Vector2f(0.0f, 0.0f);
    g_ReportedButton[0] = g_ReportedButton[1] = false;
}

void ShutdownInput()
{
    ResetTouches();
    ClearAccelerationSamples();
    g_GeneratingOrientationNotifications = false;
}

void ResetTouches()
{
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = g_Slots[i];
        slot.touch.fingerId = i;
        slot.platformTouch = nullptr;
        slot.frameStamp = 0;
        slot.touch.phase = kTouchCanceled;
        slot.pendingEndPhase = 0;
    }
}

void ProcessTouches(const PlatformTouchList& changed, const PlatformTouchList& all)
{
    const uint32_t frame = g_FrameCounter;
    // Frees slots whose ended touch was stamped in an earlier frame, so an end stays visible
    // exactly one frame before the slot is reused.
    for (TouchSlot& slot : g_Slots)
        if (slot.frameStamp < frame && (slot.platformTouch == nullptr || IsEnded(slot.touch.phase)))
            slot.platformTouch = nullptr;

    const float height = ScreenHeight();
    for (const PlatformTouch& platformTouch : changed)
    {
        int index = FindSlot(platformTouch.identity, frame);
        if (index < 0)
            continue;
        TouchSlot& slot = g_Slots[index];
        Touch& touch = slot.touch;
        const int phase = platformTouch.phase;
        if (phase == kTouchBegan)
        {
            // A new touch restarts the timestamp, so its first timeDelta step is 0.
            slot.timestamp = float(platformTouch.timestamp);
            ResetSlot(slot, kTouchBegan);
        }
        else if (slot.frameStamp < frame)
        {
            // First event of this frame for a continuing touch: last frame's deltas are discarded
            // and the reported phase is taken.
            ResetSlot(slot, phase);
        }
        else if (IsEnded(phase))
        {
            // A touch that began this frame keeps kTouchBegan, and its end is deferred until
            // AdvanceInputFrame applies it next frame.
            if (touch.phase == kTouchBegan)
                slot.pendingEndPhase = phase;
            else
                touch.phase = phase;
        }
        else if (phase == kTouchMoved && touch.phase == kTouchStationary)
        {
            touch.phase = kTouchMoved;
        }

        // Flips y to a bottom-left origin: with height 480 and scale 1, y 120 becomes 360.
        const Vector2f position(platformTouch.x * g_ContentScale, height - platformTouch.y * g_ContentScale);
        const Vector2f previous(platformTouch.previousX * g_ContentScale,
                                height - platformTouch.previousY * g_ContentScale);
        touch.position = position;
        // Deltas accumulate over every event of the frame.
        touch.positionDelta.x += position.x - previous.x;
        touch.positionDelta.y += position.y - previous.y;
        touch.tapCount = platformTouch.tapCount;
        const float step = float(platformTouch.timestamp - double(slot.timestamp));
        // Negative steps, from out-of-order timestamps, add nothing.
        touch.timeDelta += step >= 0.0f ? step : 0.0f;
        slot.frameStamp = frame;
        slot.timestamp = float(platformTouch.timestamp);
        if (touch.timeDelta < 0.0f)
            touch.timeDelta = 0.0f;
        if (slot.timestamp < 0.0f)
            slot.timestamp = 0.0f;
    }

    for (TouchSlot& slot : g_Slots)
    {
        // Live slots whose identity is missing from the full list are cancelled; slots already
        // ending are left alone.
        if (slot.platformTouch == nullptr || IsEnded(slot.touch.phase) || IsEnded(slot.pendingEndPhase))
            continue;
        if (Contains(all, slot.platformTouch))
            continue;
        slot.touch.phase = kTouchCanceled;
        LogMessageWithLocation("Stale touch detected!", 0, kInputSourceFile, kStaleTouchLine, LogMode::kError, 0, 0);
    }
}

void AdvanceInputFrame()
{
    const uint32_t frame = g_FrameCounter;
    for (TouchSlot& slot : g_Slots)
    {
        // Slots updated this frame, free slots and ended touches are skipped. Because ended
        // touches are no longer stamped, they drop out of GetTouchCount.
        if (slot.frameStamp >= frame || slot.platformTouch == nullptr || IsEnded(slot.touch.phase))
            continue;
        if (IsEnded(slot.pendingEndPhase))
        {
            slot.touch.phase = slot.pendingEndPhase;
            slot.pendingEndPhase = 0;
        }
        else
        {
            slot.touch.phase = kTouchStationary;
        }
        slot.touch.positionDelta = Vector2f(0.0f, 0.0f);
        slot.frameStamp = frame;
    }
    // The counter moves on after stamping, which is why the getters read counter - 1.
    g_FrameCounter = frame + 1;
    UpdateMouseEmulation();
}

unsigned GetTouchCount()
{
    unsigned count = 0;
    for (const TouchSlot& slot : g_Slots)
        if (slot.platformTouch != nullptr && slot.frameStamp == g_FrameCounter - 1)
            ++count;
    return count;
}

bool GetTouchByIndex(int index, Touch& touch)
{
    if (index < 0)
        return false;
    for (const TouchSlot& slot : g_Slots)
    {
        if (slot.platformTouch == nullptr || slot.frameStamp != g_FrameCounter - 1)
            continue;
        // The index counts only reported slots, in slot order.
        if (index-- == 0)
        {
            touch = slot.touch;
            return true;
        }
    }
    return false;
}

unsigned GetActiveTouchCount()
{
    unsigned count = 0;
    for (const TouchSlot& slot : g_Slots)
        if (slot.platformTouch != nullptr && !IsEnded(slot.touch.phase))
            ++count;
    return count;
}

uint32_t GetInputFrameCounter()
{
    return g_FrameCounter;
}

const TouchSlot& GetTouchSlot(int slot)
{
    // Out-of-range indices read the first or the last slot.
    return g_Slots[std::clamp(slot, 0, kMaxTouchSlots - 1)];
}

void AddAccelerationSample(float x, float y, float z, double timestamp)
{
    // Old samples are dropped only when a sample arrives in a new frame; frames without samples
    // keep the last ones.
    if (g_LastSampleFrame != g_FrameCounter)
        ClearAccelerationSamples();
    AccelerationSample sample;
    sample.acceleration = Vector3f(x, y, z);
    sample.deltaTime = g_LastSampleTime > 0.0 ? float(timestamp - g_LastSampleTime) : 0.0f;
    g_Samples.push_back(sample);
    g_Acceleration = sample.acceleration;
    g_LastSampleTime = timestamp;
    g_LastSampleFrame = g_FrameCounter;
}

Vector3f GetAcceleration()
{
    return g_Acceleration;
}

void ClearAccelerationSamples()
{
    g_Samples.clear();
    g_Acceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

unsigned GetAccelerationSampleCount()
{
    return unsigned(g_Samples.size());
}

AccelerationSample GetAccelerationSample(int index)
{
    // Out-of-range indices return a default sample.
    if (index < 0 || index >= int(g_Samples.size()))
        return AccelerationSample();
    return g_Samples[index];
}

int GetDeviceOrientation()
{
    // Reading the orientation turns the notifications on.
    g_GeneratingOrientationNotifications = true;
    return g_DeviceOrientation;
}

void SetPlatformDeviceOrientation(int orientation)
{
    g_DeviceOrientation = orientation;
}

bool IsGeneratingDeviceOrientationNotifications()
{
    return g_GeneratingOrientationNotifications;
}

void SetInputContentScaleFactor(float scale)
{
    g_ContentScale = scale;
}

float GetInputContentScaleFactor()
{
    return g_ContentScale;
}

void UpdateMouseEmulation()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;

    // Worked: two active touches hold buttons 0 and 1. When both lift, the previous count of 2
    // releases buttons 0 and 1 once, and button 2 is never set.
    for (unsigned n = 0; n < 3; ++n)
    {
        const int key = InputManager::kMouseButton0 + int(n);
        if (GetActiveTouchCount() > n)
            input->SetKeyState(key, true);
        else if (g_PreviousActiveCount > n)
            input->SetKeyState(key, false);
    }
    const unsigned active = GetActiveTouchCount();
    g_PreviousActiveCount = active;

    // The mean covers only the touches reported this frame. With none, the position and delta stay
    // as they were last set.
    const unsigned count = GetTouchCount();
    if (count > 0)
    {
        Vector2f sum(0.0f, 0.0f);
        Touch touch;
        for (unsigned i = 0; i < count; ++i)
        {
            if (GetTouchByIndex(int(i), touch))
            {
                sum.x += touch.position.x;
                sum.y += touch.position.y;
            }
        }
        const float scale = 1.0f / float(count);
        const Vector2f mean(sum.x * scale, sum.y * scale);
        input->mousePosition = mean;
        input->mouseDelta = Vector3f(mean.x - g_PreviousMeanPosition.x, mean.y - g_PreviousMeanPosition.y, 0.0f);
        g_PreviousMeanPosition = mean;
    }

    GUIInputEvent event;
    // The GUI event takes y from the top, flipped back from the input manager's bottom-left
    // origin.
    event.mousePosition = Vector2f(input->mousePosition.x, ScreenHeight() - input->mousePosition.y);
    event.pressure = 1.0f;
    event.clickCount = 1;
    Touch touch;
    // clickCount is the largest tapCount among the first `active` reported touches, and at least
    // 1.
    for (unsigned i = 0; i < active; ++i)
        if (GetTouchByIndex(int(i), touch))
            event.clickCount = std::max(event.clickCount, int(touch.tapCount));

    GUIEventManager& gui = GUIEventManagerInstance();
    const Vector3f& delta = input->mouseDelta;
    // The squared length is compared in double against 1e-6, so tiny jitter queues no move.
    if (double(delta.x) * delta.x + double(delta.y) * delta.y + double(delta.z) * delta.z > 1e-6)
    {
        GUIInputEvent move = event;
        move.type = GUIInputEvent::kMouseMove;
        move.button = 0;
        if (input->GetKey(InputManager::kMouseButton0))
            move.type = GUIInputEvent::kMouseDrag;
        if (input->GetKey(InputManager::kMouseButton0 + 1))
        {
            move.type = GUIInputEvent::kMouseDrag;
            move.button |= 1;
        }
        gui.QueueEvent(move);
    }
    // A down or up event is queued only when a button's held state differs from the last one
    // reported.
    for (int button = 0; button < 2; ++button)
    {
        const bool held = input->GetKey(InputManager::kMouseButton0 + button);
        if (held == g_ReportedButton[button])
            continue;
        GUIInputEvent change = event;
        change.button = button;
        change.type = held ? GUIInputEvent::kMouseDown : GUIInputEvent::kMouseUp;
        gui.QueueEvent(change);
        g_ReportedButton[button] = held;
    }
}

void InputProcessLevelWillLoad() {}
void InputProcessPlayerResume() {}
