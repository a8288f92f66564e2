/*
 * Picks the banner content-size identifiers from the device-service settings and caches them once
 * found. It maps them to and from the portrait and landscape types and their point sizes, and
 * keeps a list of rotation observers. The notify functions walk a copy of that list. Each
 * observer, made for one AdBannerRecord, hides its banner before a rotation and afterwards sizes
 * and places it for the new orientation, using the status-bar thickness stored here for the top
 * layout. The banner and interstitial delegates keep the last failure as an owned AdError and
 * pause or resume the player around actions.
 */
#include "PlatformDependent/dAvodaVovoru/AdBanners.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Services/DeviceServiceSettings.h"
#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "Runtime/Misc/ScreenManager.h"

namespace
{
const char* const kPortraitIdentifier = "AdBannerContentSizePortrait";
const char* const kLandscapeIdentifier = "AdBannerContentSizeLandscape";
const char* const kPortraitSizeIdentifier = "AdBannerContentSize320x50";
const char* const kLandscapeSizeIdentifier = "AdBannerContentSize480x32";

// Both pointers stay null until a lookup finds a pair; a null portrait is what marks the cache as
// not yet filled.
struct Identifiers
{
    const char* portrait = nullptr;
    const char* landscape = nullptr;
};

// A function-local static, so the cache exists on first use, and ResetBannerContentSizeIdentifiers
// can clear it by writing through this reference.
Identifiers& Found()
{
    static Identifiers s_Identifiers;
    return s_Identifiers;
}

const Identifiers& Lookup()
{
    Identifiers& found = Found();
    // Only a null portrait triggers the lookup. A setting other than 1 or 2 leaves the pair null,
    // so the settings are read again on the next call. Once a pair is found, later setting changes
    // are ignored until a reset.
    if (found.portrait == nullptr)
    {
        const int available = GetDeviceServiceSettings().ads.identifiers;
        if (available == 2)
            found = {kPortraitIdentifier, kLandscapeIdentifier};
        else if (available == 1)
            found = {kPortraitSizeIdentifier, kLandscapeSizeIdentifier};
    }
    return found;
}

// Top offset used by layouts other than 0 and 2; it stays 0 until SetBannerStatusBarThickness is
// called.
float s_StatusBarThickness = 0;

std::vector<BannerViewObserver*>& Observers()
{
    static std::vector<BannerViewObserver*> s_Observers;
    return s_Observers;
}

// Turns the service error into a record the delegate owns, so the error outlives the callback's
// argument.
std::unique_ptr<AdError> MakeError(const AdServiceError& error)
{
    auto record = std::make_unique<AdError>();
    record->code = error.code;
    record->description = error.localizedDescription;
    record->reason = error.localizedFailureReason;
    return record;
}
} // namespace

const char* GetBannerContentSizeIdentifier(int type)
{
    const Identifiers& identifiers = Lookup();
    if (type == kBannerContentSizePortrait)
        return identifiers.portrait;
    if (type == kBannerContentSizeLandscape)
        return identifiers.landscape;
    return nullptr;
}

int GetBannerContentSizeType(const char* identifier)
{
    const Identifiers& identifiers = Lookup();
    // Without identifiers, every identifier maps to None, even a known name. The null checks also
    // keep strcmp away from null pointers.
    if (identifier == nullptr || identifiers.portrait == nullptr)
        return kBannerContentSizeNone;
    if (std::strcmp(identifier, identifiers.portrait) == 0)
        return kBannerContentSizePortrait;
    if (std::strcmp(identifier, identifiers.landscape) == 0)
        return kBannerContentSizeLandscape;
    return kBannerContentSizeNone;
}

Vector2f GetBannerSize(int type)
{
    // The size follows the type, not the identifier string. Types other than 1 and 2 have no
    // identifier and get 0 by 0; type 2 gets 480x32.
    if (GetBannerContentSizeIdentifier(type) == nullptr)
        return Vector2f(0, 0);
    return type == kBannerContentSizePortrait ? Vector2f(320, 50) : Vector2f(480, 32);
}

void ResetBannerContentSizeIdentifiers()
{
    Found() = Identifiers();
}

void AddBannerObserver(BannerViewObserver* observer)
{
    Observers().push_back(observer);
}

void RemoveBannerObserver(BannerViewObserver* observer)
{
    std::vector<BannerViewObserver*>& observers = Observers();
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void NotifyBannerObserversWillRotate()
{
    // Loops over a copy, so an observer that adds or removes observers during its call cannot
    // invalidate the loop. An observer removed meanwhile still gets this call.
    const std::vector<BannerViewObserver*> observers = Observers();
    for (BannerViewObserver* observer : observers)
        observer->OrientationWillChange();
}

void NotifyBannerObserversDidRotate()
{
    const std::vector<BannerViewObserver*> observers = Observers();
    for (BannerViewObserver* observer : observers)
        observer->OrientationDidChange();
}

void SetBannerStatusBarThickness(float points)
{
    s_StatusBarThickness = points;
}

void BannerViewDelegate::BannerViewDidLoadAd(AdBannerView& banner)
{
    // A load clears any earlier failure. The banner is added to a view only when it has none, so a
    // second load does not add it again.
    ResetError();
    if (!banner.HasSuperview())
        banner.AddToView();
}

void BannerViewDelegate::BannerViewDidFailToReceiveAd(AdBannerView&, const AdServiceError& error)
{
    m_Error = MakeError(error);
}

bool BannerViewDelegate::BannerViewActionShouldBegin(AdBannerView&, bool willLeaveApplication)
{
    // Only an action that stays in the application pauses; BannerViewActionDidFinish later
    // resumes.
    if (!willLeaveApplication)
        PlayerPause(true);
    return true;
}

void BannerViewDelegate::BannerViewActionDidFinish(AdBannerView&)
{
    // Resumes even when the action began without a pause, for example one that left the
    // application.
    PlayerPause(false);
}

void InterstitialAdDelegate::InterstitialAdDidFail(const AdServiceError& error)
{
    m_Error = MakeError(error);
}

bool InterstitialAdDelegate::InterstitialAdActionShouldBegin(bool)
{
    return true;
}

void InterstitialAdDelegate::InterstitialAdDidUnload()
{
    PlayerPause(false);
}

BannerViewObserver::BannerViewObserver(AdBannerRecord* record)
    : m_Record(record)
{
    m_Visible = m_Record != nullptr && m_Record->view != nullptr && !m_Record->view->IsHidden();
}

void BannerViewObserver::OrientationWillChange()
{
    AdBannerView* view = m_Record != nullptr ? m_Record->view : nullptr;
    // Records the visibility before hiding, so OrientationDidChange shows only banners that were
    // showing. A banner the app had hidden stays hidden.
    m_Visible = view != nullptr && !view->IsHidden();
    if (view != nullptr)
        view->SetHidden(true);
}

void BannerViewObserver::OrientationDidChange()
{
    AdBannerView* view = m_Record != nullptr ? m_Record->view : nullptr;
    if (view == nullptr)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the orientation counts as 1; only orientations 3 and 4 are treated
    // as landscape.
    const int orientation = screen != nullptr ? screen->GetScreenOrientation() : 1;
    const bool landscape = orientation == 3 || orientation == 4;
    // With auto content size, the identifier is switched first, so the bottom layout below
    // measures the new size.
    if (m_Record->autoContentSize)
        view->SetCurrentContentSizeIdentifier(
            GetBannerContentSizeIdentifier(landscape ? kBannerContentSizeLandscape : kBannerContentSizePortrait));
    Rectf frame = view->GetFrame();
    // Bottom layout: y is the screen height in points, truncated to whole points, less the banner
    // height. A 480-high screen at scale 1 with a 50-point banner gives 430; 320 high with a
    // 32-point banner gives 288. A non-positive content scale counts as 1.
    if (m_Record->layout == 2)
    {
        const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
        const float scale = PlayerGetContentScale() > 0 ? PlayerGetContentScale() : 1.0f;
        const Vector2f size = GetBannerSize(GetBannerContentSizeType(view->GetCurrentContentSizeIdentifier()));
        frame.x = 0;
        frame.y = float(int(height / scale)) - size.y;
    }
    else if (m_Record->layout != 0)
    {
        frame.x = 0;
        frame.y = s_StatusBarThickness;
    }
    // Layout 0 never calls SetFrame, so whatever frame the view has is kept.
    if (m_Record->layout != 0)
        view->SetFrame(frame);
    if (m_Visible)
        view->SetHidden(false);
}
