// The device's full-screen interstitial ad: it loads its ad (a PNG from the ad source in the device-service
// settings) when made and tells its delegate how that went on the main thread; presented, it covers the view with
// the ad and a Close button. A tap on the ad runs its action; Close takes it away and unloads it.
#pragma once

#include <memory>

#include "PlatformDependent/dAvodaVovoru/AdBannerView.h"

class AdInterstitialAd;

class AdInterstitialAdDelegate
{
public:
    virtual ~AdInterstitialAdDelegate() = default;
    virtual void InterstitialAdDidLoad() = 0;
    virtual void InterstitialAdDidFail(const AdServiceError& error) = 0;
    // False keeps the action from starting.
    virtual bool InterstitialAdActionShouldBegin(bool willLeaveApplication) = 0;
    virtual void InterstitialAdActionDidFinish() = 0;
    virtual void InterstitialAdDidUnload() = 0;
};

class AdInterstitialAd
{
public:
    AdInterstitialAd();
    ~AdInterstitialAd();
    AdInterstitialAd(const AdInterstitialAd&) = delete;
    AdInterstitialAd& operator=(const AdInterstitialAd&) = delete;

    void SetDelegate(AdInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    bool IsLoaded() const { return m_Loaded; }
    bool IsPresented() const { return m_Presented; }
    bool IsActionInProgress() const { return m_ActionRunning; }
    // Shows a loaded ad over the view; false when none is loaded.
    bool Present();
    // The Close button: the ad goes and is unloaded.
    void Close();
    // Points, origin top-left, on a 320 by 480 view.
    static Rectf GetCloseButtonFrame() { return Rectf(270, 10, 40, 30); }

    // Main thread, once a frame: a finished load reaches the delegate; a running action ends when due.
    void Update(double now);
    // A tap on the presented ad: Close, or the ad's action.
    void Tap(float x, float y, double now);

    static bool IsAnyPresented();
    static void UpdateAll(double now);
    static void TapAll(float x, float y, double now);
    static void DrawAll(int pixelWidth, int pixelHeight, float viewWidth, float viewHeight);

private:
    void Draw(float viewWidth, float viewHeight);

    AdInterstitialAdDelegate* m_Delegate = nullptr;
    std::unique_ptr<ServiceDownload> m_Download;
    bool m_Reported = false;
    bool m_Loaded = false;
    bool m_Presented = false;
    bool m_ActionRunning = false;
    double m_ActionEnds = -1;
    Image m_Ad;
    unsigned m_Texture = 0;
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
};
