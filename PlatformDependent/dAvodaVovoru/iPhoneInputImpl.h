// The device's input module: the touch slots scripts read, the accelerometer samples of the input frame and the
// mouse emulated from the touches. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// What the window or the scripted input hands over for one touch; `identity` stays the same for one finger.
struct PlatformTouch
{
    const void* identity = nullptr;
    float x = 0.0f; // pixels of the drawing surface, origin bottom-left
    float y = 0.0f;
    int phase = 0; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int tapCount = 1;
    double timestamp = 0.0; // seconds
};
typedef std::vector<PlatformTouch> PlatformTouchList;

void InitializeInput();
void ShutdownInput();
void ResetTouches();
void ProcessTouches(const PlatformTouchList& changed, const PlatformTouchList& all);
void AdvanceInputFrame();
void AddAccelerationSample(float x, float y, float z, double timestamp);
void ClearAccelerationSamples();
