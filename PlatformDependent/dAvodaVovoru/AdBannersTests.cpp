/*
 * Tests the banner helpers, delegates and rotation observer, and the AdBannerView and
 * AdInterstitialAd they drive, against a local HTTP ad server that runs on its own thread. The
 * fixture resets the device-service settings and the identifier cache. It installs player hooks
 * that record every pause state set, and makes a 320x480 portrait screen at content scale 1;
 * TearDown undoes all of this. Loading tests poll Update with 10 ms sleeps, bounded to about five
 * seconds, until the view reports a load or the delegate an error. Drawing tests need a headless
 * GL context and read pixels back.
 */
#include "PlatformDependent/dAvodaVovoru/AdBanners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <thread>

#include "Platform/Services/DeviceServiceSettings.h"
#include "PlatformDependent/dAvodaVovoru/DeviceViews.h"
#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/Clock.h"
#include "Testing/HeadlessGL.h"

namespace
{
// An ad server on 127.0.0.1 only: "/ad.png" a 320x50 PNG of one colour, "/slow" never answers within a test,
// anything else 404; at most 20 requests are answered.
class AdServer
{
public:
    // Encodes one solid-colour 320x50 image up front. The drawing tests look for its colour,
    // 200/40/90, in the frame.
    AdServer()
    {
        Image ad(320, 50, kTexFormatRGBA32);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 320; ++x)
            {
                // Four bytes per RGBA32 pixel. Each row starts at a multiple of GetRowBytes rather
                // than of 320 * 4.
                UInt8* pixel = ad.GetImageData() + y * ad.GetRowBytes() + x * 4;
                pixel[0] = 200;
                pixel[1] = 40;
                pixel[2] = 90;
                pixel[3] = 255;
            }
        std::vector<UInt8> png;
        EXPECT_TRUE(EncodeImageToPNG(ad, png));
        m_PNG.assign(png.begin(), png.end());
        m_Server.Get("/ad.png",
                     [this](const httplib::Request&, httplib::Response& response)
                     {
                         // An atomic count, because handlers can run on server threads; after the
                         // twentieth request no content is set.
                         if (++m_Requests <= 20)
                             response.set_content(m_PNG, "image/png");
                     });
        m_Server.Get("/text", [](const httplib::Request&, httplib::Response& response)
                     { response.set_content("not an image", "text/plain"); });
        m_Server.Get("/slow",
                     [this](const httplib::Request&, httplib::Response& response)
                     {
                         // Sleeps in 10 ms steps for up to about 3 s, but stops as soon as the
                         // destructor sets m_Stopping, so shutdown is not held up by a pending
                         // /slow request.
                         for (int i = 0; i < 300 && !m_Stopping.load(); ++i)
                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                         response.set_content("late", "text/plain");
                     });
        // Takes any free port on loopback; the listening itself happens on m_Thread.
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        // Waits up to about one second (500 x 2 ms) for the listener, so the first request is not
        // refused.
        for (int i = 0; i < 500 && !m_Server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~AdServer()
    {
        // Setting the flag first releases a /slow handler, so stop and join return promptly.
        m_Stopping.store(true);
        m_Server.stop();
        m_Thread.join();
    }
    std::string URL(const char* path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

private:
    httplib::Server m_Server;
    std::string m_PNG;
    std::atomic<int> m_Requests{0};
    std::atomic<bool> m_Stopping{false};
    int m_Port = 0;
    std::thread m_Thread;
};

// Written by the fake setPause hook: the latest state, and every state in call order.
int s_PauseState = 0;
std::vector<int> s_PauseCalls;

class Banners : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDeviceServiceSettings();
        ResetBannerContentSizeIdentifiers();
        // The hooks are handed over by pointer, so they live in a static built once and shared by
        // all tests.
        static PlayerEngineHooks hooks = []
        {
            PlayerEngineHooks fake = DefaultPlayerEngineHooks();
            fake.setPause = [](int state)
            {
                s_PauseState = state;
                s_PauseCalls.push_back(state);
            };
            fake.getPause = [] { return s_PauseState; };
            fake.syncPreferences = [] {};
            return fake;
        }();
        SetPlayerEngineHooks(&hooks);
        // The recorders are statics, so each test starts them from a clean state.
        s_PauseState = 0;
        s_PauseCalls.clear();
        ScreenManager::Create();
        ScreenManagerInstance().SetWidthAndHeight(320, 480);
        ScreenManagerInstance().SetOrientation(1);
        PlayerSetContentScale(1.0f);
    }
    void TearDown() override
    {
        ScreenManager::Destroy();
        SetPlayerEngineHooks(nullptr);
        ResetDeviceServiceSettings();
        ResetBannerContentSizeIdentifiers();
    }

    // Updates until the banner reported its load (up to 5 s).
    static void UpdateUntilReported(AdBannerView& banner, const BannerViewDelegate& delegate)
    {
        // Stops on a load or on any error. A delegate still holding an earlier error returns at
        // once, so callers that reuse a delegate reset it first.
        for (int i = 0; i < 500 && !banner.IsBannerLoaded() && delegate.GetError() == nullptr; ++i)
        {
            banner.Update(GetTimeSinceStartup());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};
} // namespace

TEST_F(Banners, ContentSizeIdentifiersOfTheThreeSystems)
{
    const struct
    {
        int identifiers;
        const char* portrait;
        const char* landscape;
    } cases[] = {
        {2, "AdBannerContentSizePortrait", "AdBannerContentSizeLandscape"},
        {1, "AdBannerContentSize320x50", "AdBannerContentSize480x32"},
        {0, nullptr, nullptr},
    };
    for (const auto& test : cases)
    {
        // Found identifiers stay cached until reset, so each case resets before changing the
        // setting.
        ResetBannerContentSizeIdentifiers();
        GetDeviceServiceSettings().ads.identifiers = test.identifiers;
        EXPECT_STREQ(GetBannerContentSizeIdentifier(1), test.portrait);
        EXPECT_STREQ(GetBannerContentSizeIdentifier(2), test.landscape);
        EXPECT_EQ(GetBannerContentSizeIdentifier(3), nullptr);
        const int portraitType = test.portrait != nullptr ? 1 : 0;
        // With no identifiers, even the portrait name maps to type 0.
        EXPECT_EQ(GetBannerContentSizeType(test.portrait != nullptr ? test.portrait : "AdBannerContentSizePortrait"),
                  portraitType);
        EXPECT_EQ(GetBannerContentSizeType(test.landscape), test.landscape != nullptr ? 2 : 0);
        EXPECT_EQ(GetBannerContentSizeType("other"), 0);
        // Only a system with identifiers gives the portrait banner its 50-point height.
        EXPECT_EQ(GetBannerSize(1).y, test.portrait != nullptr ? 50.0f : 0.0f);
    }
    // Without identifiers the lookup is tried again at the next use.
    GetDeviceServiceSettings().ads.identifiers = 1;
    EXPECT_STREQ(GetBannerContentSizeIdentifier(1), "AdBannerContentSize320x50");
}

TEST_F(Banners, PlacementAfterARotationKeepsAHiddenBannerHidden)
{
    GetDeviceServiceSettings().ads.sourceURL = ""; // no ad needed to place a banner
    AdBannerView view;
    AdBannerRecord record;
    record.view = &view;
    record.layout = 2;
    record.autoContentSize = true;
    BannerViewObserver observer(&record);
    record.observer = &observer;
    // The view starts unhidden, so the new observer counts the banner as visible.
    EXPECT_TRUE(observer.WasVisible());
    observer.OrientationWillChange();
    EXPECT_TRUE(view.IsHidden());
    observer.OrientationDidChange();
    EXPECT_FALSE(view.IsHidden());
    EXPECT_EQ(view.GetFrame().y, 430.0f); // 480 / 1 - 50
    // The observer only moves the frame; the width comes from the view itself.
    EXPECT_EQ(view.GetFrame().width, 320.0f);

    // Landscape: the landscape size, at the bottom of the 320-point-high screen.
    ScreenManagerInstance().SetWidthAndHeight(480, 320);
    ScreenManagerInstance().SetOrientation(3);
    // Hidden before the rotation, so WillChange records it as invisible and DidChange leaves it
    // hidden.
    view.SetHidden(true);
    observer.OrientationWillChange();
    observer.OrientationDidChange();
    EXPECT_TRUE(view.IsHidden());
    EXPECT_STREQ(view.GetCurrentContentSizeIdentifier(), "AdBannerContentSizeLandscape");
    // 320 / 1 - 32 = 288, using the landscape identifier set by auto content size.
    EXPECT_EQ(view.GetFrame().y, 288.0f);

    // Top layout under the status bar; layout 0 stays where it is.
    record.layout = 1;
    SetBannerStatusBarThickness(20);
    // DidChange alone still places the banner: y becomes the 20-point thickness.
    observer.OrientationDidChange();
    EXPECT_EQ(view.GetFrame().y, 20.0f);
    SetBannerStatusBarThickness(0);
    record.layout = 0;
    view.SetFrame(Rectf(5, 7, 480, 32));
    // Layout 0 skips SetFrame, so y stays at the 7 set just before.
    observer.OrientationDidChange();
    EXPECT_EQ(view.GetFrame().y, 7.0f);
}

TEST_F(Banners, FailuresKeepTheLastErrorAndALoadClearsIt)
{
    AdServer server;
    BannerViewDelegate delegate;
    {
        AdBannerView view; // no source
        view.SetDelegate(&delegate);
        // A single Update is enough to report the missing source.
        view.Update(0);
        ASSERT_NE(delegate.GetError(), nullptr);
        EXPECT_EQ(delegate.GetError()->code, kAdErrorNoSource);
    }
    GetDeviceServiceSettings().ads.sourceURL = server.URL("/missing");
    {
        AdBannerView view;
        view.SetDelegate(&delegate);
        // Clears the first view's error, so UpdateUntilReported waits for this view's own report.
        delegate.ResetError();
        UpdateUntilReported(view, delegate);
        ASSERT_NE(delegate.GetError(), nullptr);
        EXPECT_EQ(delegate.GetError()->code, kAdErrorServerFailure);
        EXPECT_EQ(delegate.GetError()->reason, "the server answered 404");
    }
    GetDeviceServiceSettings().ads.sourceURL = server.URL("/text");
    {
        AdBannerView view;
        view.SetDelegate(&delegate); // the earlier error stays until replaced
        // The earlier error is still set here, so the loop waits for the code to become
        // kAdErrorBadAd rather than for any error; GetError is never null in this block.
        for (int i = 0; i < 500 && delegate.GetError()->code != kAdErrorBadAd; ++i)
        {
            view.Update(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(delegate.GetError()->code, kAdErrorBadAd);
        EXPECT_EQ(delegate.GetError()->description, "The ad is not a PNG image.");
    }
    GetDeviceServiceSettings().ads.sourceURL = server.URL("/ad.png");
    AdBannerView view;
    view.SetDelegate(&delegate);
    for (int i = 0; i < 500 && !view.IsBannerLoaded(); ++i)
    {
        view.Update(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(view.IsBannerLoaded());
    // The successful load cleared the earlier error and put the banner into a view.
    EXPECT_EQ(delegate.GetError(), nullptr);
    EXPECT_TRUE(view.HasSuperview());
}

TEST_F(Banners, AnActionPausesThePlayerUntilItEnds)
{
    AdServer server;
    GetDeviceServiceSettings().ads.sourceURL = server.URL("/ad.png");
    GetDeviceServiceSettings().ads.actionSeconds = 0.5;
    BannerViewDelegate delegate;
    AdBannerView view;
    view.SetDelegate(&delegate);
    EXPECT_FALSE(view.Tap(10, 10, 0)); // not loaded yet
    UpdateUntilReported(view, delegate);
    ASSERT_TRUE(view.IsBannerLoaded());
    EXPECT_FALSE(AdBannerView::TapAll(10, 60, 100)); // below the banner
    EXPECT_TRUE(AdBannerView::TapAll(10, 10, 100));
    EXPECT_TRUE(view.IsActionInProgress());
    // A tap on the loaded banner asks the delegate, which pauses; the fake hook records that pause
    // as state 2.
    EXPECT_EQ(s_PauseState, 2);
    // 100.4 is before the action's end at 100 + 0.5, so the player stays paused. 100.5 reaches the
    // end, and the finished action resumes with state 0.
    AdBannerView::UpdateAll(100.4);
    EXPECT_EQ(s_PauseState, 2);
    AdBannerView::UpdateAll(100.5);
    EXPECT_FALSE(view.IsActionInProgress());
    EXPECT_EQ(s_PauseCalls, (std::vector<int>{2, 0}));

    // An action that leaves the application does not pause.
    EXPECT_TRUE(delegate.BannerViewActionShouldBegin(view, true));
    EXPECT_EQ(s_PauseCalls.size(), 2u);

    // Interstitials: a beginning action does not pause, unloading resumes.
    InterstitialAdDelegate interstitial;
    EXPECT_TRUE(interstitial.InterstitialAdActionShouldBegin(false));
    // A second failure replaces the first, so code 4 and reason "why" remain.
    interstitial.InterstitialAdDidFail({3, "first", ""});
    interstitial.InterstitialAdDidFail({4, "second", "why"});
    EXPECT_EQ(interstitial.GetError()->code, 4);
    EXPECT_EQ(interstitial.GetError()->reason, "why");
    interstitial.InterstitialAdDidLoad();
    EXPECT_EQ(interstitial.GetError(), nullptr);
    // Unloading resumes unconditionally, which adds a third call with state 0.
    interstitial.InterstitialAdDidUnload();
    EXPECT_EQ(s_PauseCalls, (std::vector<int>{2, 0, 0}));
}

// A source that never answers: the updates return at once, and the banner goes without waiting for the answer.
TEST_F(Banners, ASourceThatNeverAnswersLeavesFramesRunning)
{
    AdServer server;
    GetDeviceServiceSettings().ads.sourceURL = server.URL("/slow");
    BannerViewDelegate delegate;
    // Measures wall time: twenty frames plus the view's destruction must finish long before the
    // roughly 3 s answer from /slow.
    const double start = GetTimeSinceStartup();
    {
        AdBannerView view;
        view.SetDelegate(&delegate);
        for (int frame = 0; frame < 20; ++frame)
            AdBannerView::UpdateAll(GetTimeSinceStartup());
        // Still pending: neither loaded nor failed.
        EXPECT_FALSE(view.IsBannerLoaded());
        EXPECT_EQ(delegate.GetError(), nullptr);
    }
    // 2.5 s is below the time /slow takes to answer, so an update or destructor that waited for
    // the answer would fail this.
    EXPECT_LT(GetTimeSinceStartup() - start, 2.5);
}

// The served ad's colour in the banner's rectangle of a 320x480 frame, the frame's colour around it.
TEST_F(Banners, ALoadedBannerIsDrawnOverTheFrame)
{
    HeadlessGL context(320, 480);
    VEZUD_REQUIRE_GL(context);
    AdServer server;
    GetDeviceServiceSettings().ads.sourceURL = server.URL("/ad.png");
    BannerViewDelegate delegate;
    AdBannerView view;
    view.SetDelegate(&delegate);
    UpdateUntilReported(view, delegate);
    ASSERT_TRUE(view.IsBannerLoaded());
    // Bottom of the 320x480 view in points, origin top-left: rows 430 to 480.
    view.SetFrame(Rectf(0, 430, 320, 50));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    AdBannerView::DrawAll(320, 480, 320, 480);
    unsigned char inside[4], corner[4], above[4];
    // GL row 25 is point row 455, inside the banner.
    context.ReadPixel(160, 25, inside); // GL rows count from the bottom
    // The banner spans the full width, so the bottom-left pixel is also inside it.
    context.ReadPixel(1, 1, corner);
    // GL row 60 is point row 420, just above the banner, so it keeps the blue clear colour.
    context.ReadPixel(160, 60, above);
    EXPECT_NEAR(inside[0], 200, 2);
    EXPECT_NEAR(inside[1], 40, 2);
    EXPECT_NEAR(inside[2], 90, 2);
    EXPECT_NEAR(corner[0], 200, 2);
    EXPECT_EQ(above[2], 255);
    EXPECT_EQ(above[0], 0);
    // A hidden banner is not drawn, so the clear colour shows where the ad was.
    view.SetHidden(true);
    glClear(GL_COLOR_BUFFER_BIT);
    AdBannerView::DrawAll(320, 480, 320, 480);
    context.ReadPixel(160, 25, inside);
    EXPECT_EQ(inside[2], 255);
}

// An interstitial: loaded, presented over the whole view with its ad, a tap runs its action without pausing, Close
// unloads it and resumes the player.
TEST_F(Banners, AnInterstitialCoversTheViewUntilItIsClosed)
{
    {
        InterstitialAdDelegate delegate;
        AdInterstitialAd ad; // no source
        ad.SetDelegate(&delegate);
        AdInterstitialAd::UpdateAll(0);
        ASSERT_NE(delegate.GetError(), nullptr);
        EXPECT_EQ(delegate.GetError()->code, kAdErrorNoSource);
        // Present fails while nothing is loaded.
        EXPECT_FALSE(ad.Present());
    }
    HeadlessGL context(320, 480);
    VEZUD_REQUIRE_GL(context);
    AdServer server;
    GetDeviceServiceSettings().ads.sourceURL = server.URL("/ad.png");
    GetDeviceServiceSettings().ads.actionSeconds = 0.5;
    InterstitialAdDelegate delegate;
    // An error set before loading; the successful load clears it through InterstitialAdDidLoad.
    delegate.InterstitialAdDidFail({4, "earlier", ""});
    AdInterstitialAd ad;
    ad.SetDelegate(&delegate);
    for (int i = 0; i < 500 && !ad.IsLoaded(); ++i)
    {
        ad.Update(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ad.IsLoaded());
    EXPECT_EQ(delegate.GetError(), nullptr);
    // Not presented yet, so the middle of the view is not reported as hit.
    EXPECT_FALSE(DeviceViewsHit(160, 240));
    ASSERT_TRUE(ad.Present());
    EXPECT_TRUE(DeviceViewsHit(160, 240));

    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawDeviceViews(320, 480, 320, 480);
    unsigned char middle[4], corner[4];
    context.ReadPixel(160, 240, middle);
    context.ReadPixel(2, 2, corner); // under the fitted ad: the backdrop
    EXPECT_NEAR(middle[0], 200, 2);
    EXPECT_NEAR(middle[2], 90, 2);
    // The 320x50 ad fitted into 320x480 has scale min(1, 9.6) = 1 and is centred at rows 215 to
    // 265. The corner therefore shows the black backdrop rather than the blue clear colour.
    EXPECT_EQ(corner[2], 0);

    // The tap misses the Close frame (270 to 310, 10 to 40). It starts a 0.5 s action ending at
    // 10.5, and the delegate lets it begin without pausing.
    ad.Tap(160, 240, 10);
    EXPECT_TRUE(ad.IsActionInProgress());
    ad.Update(10.5);
    EXPECT_FALSE(ad.IsActionInProgress());
    EXPECT_TRUE(s_PauseCalls.empty());
    // Closing unloads the ad and calls InterstitialAdDidUnload, the only pause call in this test.
    DeviceViewsTap(280, 20); // Close
    EXPECT_FALSE(ad.IsPresented());
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_EQ(s_PauseCalls, std::vector<int>{0});
}
