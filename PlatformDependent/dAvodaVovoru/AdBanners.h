// The engine's side of advertising banners and interstitials: the content-size identifiers of the system, the
// delegates that remember the last failure and pause the player around a banner's action, and the observer that
// keeps a banner placed and sized when the screen turns.
#pragma once

#include <memory>
#include <string>

#include "PlatformDependent/dAvodaVovoru/AdBannerView.h"
#include "PlatformDependent/dAvodaVovoru/AdInterstitialAd.h"
#include "Runtime/Math/Vector2.h"

enum BannerContentSizeType
{
    kBannerContentSizeNone = 0,
    kBannerContentSizePortrait = 1,
    kBannerContentSizeLandscape = 2,
};

// The system's identifiers, looked up on first use (again while it has none): the portrait and landscape pair,
// else the 320x50 and 480x32 pair. Null for a type other than 1 and 2, and without identifiers.
const char* GetBannerContentSizeIdentifier(int type);
// 1 for the portrait identifier, 2 for the landscape one, else 0.
int GetBannerContentSizeType(const char* identifier);
// Points; 0 by 0 without identifiers.
Vector2f GetBannerSize(int type);
// Forgets the identifiers found (tests change the system).
void ResetBannerContentSizeIdentifiers();

struct AdError
{
    int code = 0;
    std::string description;
    std::string reason;
};

class BannerViewObserver;

// One banner with what keeps it placed: layout 0 stays, 2 bottom, any other top.
struct AdBannerRecord
{
    AdBannerView* view = nullptr;
    BannerViewObserver* observer = nullptr;
    bool autoContentSize = false;
    int layout = 0;
};

class BannerViewDelegate : public AdBannerViewDelegate
{
public:
    const AdError* GetError() const { return m_Error.get(); }
    void ResetError() { m_Error.reset(); }

    // Clears the error; a banner not yet in a view goes into the GL view.
    void BannerViewDidLoadAd(AdBannerView& banner) override;
    void BannerViewDidFailToReceiveAd(AdBannerView& banner, const AdServiceError& error) override;
    // An action that stays in the application pauses the player; always lets the action begin.
    bool BannerViewActionShouldBegin(AdBannerView& banner, bool willLeaveApplication) override;
    void BannerViewActionDidFinish(AdBannerView& banner) override;

private:
    std::unique_ptr<AdError> m_Error;
};

class InterstitialAdDelegate : public AdInterstitialAdDelegate
{
public:
    const AdError* GetError() const { return m_Error.get(); }
    void ResetError() { m_Error.reset(); }

    void InterstitialAdDidLoad() override { ResetError(); }
    void InterstitialAdDidFail(const AdServiceError& error) override;
    // Lets the action begin without pausing.
    bool InterstitialAdActionShouldBegin(bool willLeaveApplication) override;
    void InterstitialAdActionDidFinish() override {}
    // Resumes the player.
    void InterstitialAdDidUnload() override;

private:
    std::unique_ptr<AdError> m_Error;
};

class BannerViewObserver
{
public:
    // Visible when the banner exists and is not hidden.
    explicit BannerViewObserver(AdBannerRecord* record);
    // Remembers whether the banner was visible and hides it.
    void OrientationWillChange();
    // Sizes (auto content size) and places it for the screen's orientation, and shows it again when it was visible.
    void OrientationDidChange();
    bool WasVisible() const { return m_Visible; }

private:
    AdBannerRecord* m_Record;
    bool m_Visible = false;
};

// The observers told of the screen's rotations (the shell tells them around every rotation).
void AddBannerObserver(BannerViewObserver* observer);
void RemoveBannerObserver(BannerViewObserver* observer);
void NotifyBannerObserversWillRotate();
void NotifyBannerObserversDidRotate();

// Status bar thickness in points for the observer's top layout; 0 while the status bar is hidden.
void SetBannerStatusBarThickness(float points);
