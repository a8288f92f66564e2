/*
 * Routes touches, per-frame updates and drawing to the device's overlay views. Hit testing and
 * taps follow one precedence: movie, interstitial, web view, banner. A shown movie or interstitial
 * claims every point, whatever its position.
 */
#include "PlatformDependent/dAvodaVovoru/DeviceViews.h"

#include "PlatformDependent/dAvodaVovoru/AdBannerView.h"
#include "PlatformDependent/dAvodaVovoru/AdInterstitialAd.h"
#include "PlatformDependent/dAvodaVovoru/WebViewController.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneVideo.h"
#include "Runtime/Utilities/Clock.h"

bool DeviceViewsHit(float x, float y)
{
    return MoviePlayerContext::IsAnyMovieUp() || AdInterstitialAd::IsAnyPresented() ||
           WebViewController::HitAll(x, y) || AdBannerView::HitAll(x, y);
}

void DeviceViewsTap(float x, float y)
{
    // The chain repeats DeviceViewsHit's order, so only the first claiming view gets the tap; the
    // last branch hands the point to the banners without testing it again.
    if (MoviePlayerContext::IsAnyMovieUp())
        MoviePlayerContext::TouchEndedAll();
    else if (AdInterstitialAd::IsAnyPresented())
        AdInterstitialAd::TapAll(x, y, GetTimeSinceStartup());
    else if (WebViewController::HitAll(x, y))
        WebViewController::TapAll(x, y);
    else
        AdBannerView::TapAll(x, y, GetTimeSinceStartup());
}

void UpdateDeviceViews()
{
    AdBannerView::UpdateAll(GetTimeSinceStartup());
    AdInterstitialAd::UpdateAll(GetTimeSinceStartup());
    WebViewController::UpdateAll();
    MoviePlayerContext::UpdateAll();
}

void DrawDeviceViews(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight)
{
    // Call order sets the stacking: each call draws over the ones before it, so the movie ends on
    // top.
    AdBannerView::DrawAll(pixelWidth, pixelHeight, viewWidth, viewHeight);
    WebViewController::DrawAll(pixelWidth, pixelHeight, viewWidth, viewHeight);
    AdInterstitialAd::DrawAll(pixelWidth, pixelHeight, viewWidth, viewHeight);
    MoviePlayerController::DrawAll(pixelWidth, pixelHeight, viewWidth, viewHeight);
}
