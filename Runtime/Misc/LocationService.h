#pragma once

// What the location service last reported. Nothing here starts location or heading updates: the delegate
// records what a caller that does feeds it.
struct LocationState
{
    enum Status
    {
        kStopped = 0,
        kRunning = 2,
        kFailed = 3,
    };

    int locationStatus = kStopped;
    int headingStatus = kStopped;
    float desiredAccuracy = 1000.0f; // metres
    float distanceFilter = 500.0f;   // metres
    double locationTimestamp = 0.0;  // seconds since 1970
    float latitude = 0.0f;
    float longitude = 0.0f;
    float altitude = 0.0f;
    float horizontalAccuracy = 0.0f;
    float verticalAccuracy = 0.0f;
    float magneticHeading = 0.0f; // degrees in [0, 360)
    float trueHeading = 0.0f;
    float rawX = 0.0f, rawY = 0.0f, rawZ = 0.0f;
    double headingTimestamp = 0.0;
};

LocationState& GetLocationState();

struct LocationFix
{
    double latitude;
    double longitude;
    double altitude;
    double horizontalAccuracy;
    double verticalAccuracy;
    double timestamp; // seconds since 1970
};

struct HeadingFix
{
    double magneticHeading;
    double trueHeading;
    double x, y, z;
    double timestamp;
};

// Receives the location service's reports.
namespace LocationServiceDelegate
{
void DidUpdateToLocation(const LocationFix& location);
// The headings are corrected for the screen orientation the screen manager reports.
void DidUpdateHeading(const HeadingFix& heading);
void DidFail();
bool ShouldDisplayHeadingCalibration();
} // namespace LocationServiceDelegate
