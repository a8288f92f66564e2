/*
 * Records the latest location and heading fixes in one process-wide LocationState, converting
 * doubles to floats and correcting headings for the screen orientation.
 */
#include "Runtime/Misc/LocationService.h"

#include <cmath>

#include "Runtime/Misc/ScreenManager.h"

namespace
{
// Degrees to add to a raw heading for the current orientation. Without a screen manager the
// portrait offset of 0 is used.
float OrientationOffset()
{
    ScreenManager* screen = GetScreenManagerPtr();
    switch (screen ? screen->GetScreenOrientation() : ScreenManager::kPortrait)
    {
    case ScreenManager::kPortraitUpsideDown:
        return -180.0f;
    case ScreenManager::kLandscapeLeft:
        return -270.0f;
    case ScreenManager::kLandscapeRight:
        return -90.0f;
    default:
        return 0.0f;
    }
}

// Adding 360 keeps the dividend positive, so fmod yields [0, 360) for headings in [0, 360).
// Heading 10 with offset -90 gives 280; heading 350 with offset 0 gives 710 mod 360 = 350.
float CorrectedHeading(double heading, float offset)
{
    return std::fmod(float(heading + 360.0 + offset), 360.0f);
}
} // namespace

LocationState& GetLocationState()
{
    // A function-local static, created on first use.
    static LocationState state;
    return state;
}

void LocationServiceDelegate::DidUpdateToLocation(const LocationFix& location)
{
    LocationState& state = GetLocationState();
    state.locationStatus = LocationState::kRunning;
    state.latitude = float(location.latitude);
    state.longitude = float(location.longitude);
    state.altitude = float(location.altitude);
    state.horizontalAccuracy = float(location.horizontalAccuracy);
    state.verticalAccuracy = float(location.verticalAccuracy);
    state.locationTimestamp = location.timestamp;
}

void LocationServiceDelegate::DidUpdateHeading(const HeadingFix& heading)
{
    LocationState& state = GetLocationState();
    float offset = OrientationOffset();
    state.headingStatus = LocationState::kRunning;
    state.magneticHeading = CorrectedHeading(heading.magneticHeading, offset);
    state.trueHeading = CorrectedHeading(heading.trueHeading, offset);
    state.rawX = float(heading.x);
    state.rawY = float(heading.y);
    state.rawZ = float(heading.z);
    state.headingTimestamp = heading.timestamp;
}

// Marks both location and heading as failed and leaves the last reported values in place.
void LocationServiceDelegate::DidFail()
{
    LocationState& state = GetLocationState();
    state.locationStatus = LocationState::kFailed;
    state.headingStatus = LocationState::kFailed;
}

bool LocationServiceDelegate::ShouldDisplayHeadingCalibration()
{
    return false;
}
