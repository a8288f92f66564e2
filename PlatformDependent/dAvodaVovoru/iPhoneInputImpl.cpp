#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"

// First cut: the entry points exist and deliver nothing; the touch table and the accelerometer grow here.
void InitializeInput() {}
void ShutdownInput() {}
void ResetTouches() {}
void ProcessTouches(const PlatformTouchList&, const PlatformTouchList&) {}
void AdvanceInputFrame() {}
void AddAccelerationSample(float, float, float, double) {}
void ClearAccelerationSamples() {}
