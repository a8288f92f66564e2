// The device's own views over the GL view: advertising banners, the web view over them, a presented interstitial ad
// and a full-screen movie over everything. A touch that begins on
// one of them belongs to that view for its whole life and never reaches the engine's touches; when it ends inside
// the view, it taps it (the web view's Close button, a banner's action).
#pragma once

// Whether a shown view covers the point (view points, origin top-left).
bool DeviceViewsHit(float x, float y);
// A touch that began on a view ends at the point: a movie's cancel view, an interstitial, the web view, a banner
// (actions timed on the realtime clock).
void DeviceViewsTap(float x, float y);
// Main thread, once a frame before the player loop.
void UpdateDeviceViews();
// Over the finished frame, before present.
void DrawDeviceViews(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight);
