// The device's input module: the touch slots scripts read, the accelerometer samples of the input frame and the
// mouse emulated from the touches. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// What the window or the scripted input hands over for one touch; `identity` stays the same for one finger.
// Locations are in view points with the origin at the top-left corner, as the platform's view reports them.
struct PlatformTouch
{
    const void* identity = nullptr;
    float x = 0.0f; // locationInView
    float y = 0.0f;
    float previousX = 0.0f; // previousLocationInView
    float previousY = 0.0f;
    int phase = 0; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int tapCount = 1;
    double timestamp = 0.0; // seconds
};
typedef std::vector<PlatformTouch> PlatformTouchList;

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4
};

// The script-visible touch record (32 bytes, the managed Touch's layout).
struct Touch
{
    int32_t fingerId = 0;
    Vector2f position;      // pixels, origin bottom-left
    Vector2f positionDelta; // summed over the input frame
    float timeDelta = 0.0f; // seconds, summed over the input frame
    int32_t tapCount = 0;
    int32_t phase = 0;
};
static_assert(sizeof(Touch) == 32, "the managed Touch record is 32 bytes");

// One of the 16 slots; the slot index is the finger ID.
struct TouchSlot
{
    Touch touch;
    const void* platformTouch = nullptr; // null: the slot is free
    uint32_t frameStamp = 0;
    float timestamp = 0.0f;
    int32_t pendingEndPhase = 0;
};

struct AccelerationSample
{
    Vector3f acceleration; // g, not rotated for the screen orientation
    float deltaTime = 0.0f;
};

enum
{
    kMaxTouchSlots = 16
};

void InitializeInput();
void ShutdownInput();
void ResetTouches();
void ProcessTouches(const PlatformTouchList& changed, const PlatformTouchList& all);
void AdvanceInputFrame();

unsigned GetTouchCount();
bool GetTouchByIndex(int index, Touch& touch);
unsigned GetActiveTouchCount();
uint32_t GetInputFrameCounter();
const TouchSlot& GetTouchSlot(int slot);

void AddAccelerationSample(float x, float y, float z, double timestamp);
Vector3f GetAcceleration();
void ClearAccelerationSamples();
// The samples that arrived in one input frame (kept until the first sample of a later frame).
unsigned GetAccelerationSampleCount();
AccelerationSample GetAccelerationSample(int index);

// 0 unknown, 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right, 5 face up, 6 face down.
// Starts the orientation notifications when they are off.
int GetDeviceOrientation();
// The device's physical orientation as the platform reports it (the window or the scripted input sets it).
void SetPlatformDeviceOrientation(int orientation);
bool IsGeneratingDeviceOrientationNotifications();

// Points to pixels for touch locations; 1.0 until the drawing surface sets it.
void SetInputContentScaleFactor(float scale);
float GetInputContentScaleFactor();

// Mouse buttons, position and delta of the input manager, and the GUI's mouse events, from the touches.
void UpdateMouseEmulation();

// Hooks this platform leaves empty.
void InputProcessLevelWillLoad();
void InputProcessPlayerResume();
