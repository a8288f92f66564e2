/*
 * Exercises WebViewController through its static entry points, with fake player hooks that record
 * each pause state, a loopback HTTP server for pages, scripted input for touches and a headless GL
 * context for drawing. Each test builds its own controllers, which register on construction and
 * unregister when they go out of scope, so no view is left over for the next test.
 */
#include "PlatformDependent/dAvodaVovoru/WebViewController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Window/ScriptedInput.h"
#include "PlatformDependent/dAvodaVovoru/DeviceViews.h"
#include "PlatformDependent/dAvodaVovoru/PlayerEntryPoints.h"
#include "PlatformDependent/dAvodaVovoru/ScriptedInputDelivery.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/Clock.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LoopbackHttpServer.h"

namespace
{
std::vector<int> s_PauseCalls;

class WebView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDeviceServiceSettings();
        // Built once and kept static, so the pointer handed to SetPlayerEngineHooks stays valid
        // across tests; setPause records each state it is given.
        static PlayerEngineHooks hooks = []
        {
            PlayerEngineHooks fake = DefaultPlayerEngineHooks();
            fake.setPause = [](int state) { s_PauseCalls.push_back(state); };
            fake.getPause = [] { return 0; };
            fake.syncPreferences = [] {};
            return fake;
        }();
        SetPlayerEngineHooks(&hooks);
        // Cleared after the hooks go in, so each test sees only its own pause calls.
        s_PauseCalls.clear();
    }
    void TearDown() override { SetPlayerEngineHooks(nullptr); }

    // Updates until the load ended (up to 5 s).
    static void UpdateUntilLoaded(WebViewController& controller)
    {
        // 500 rounds of 10 ms give the 5 s limit; the loop stops as soon as the controller is no
        // longer loading.
        for (int i = 0; i < 500 && controller.IsLoading(); ++i)
        {
            WebViewController::UpdateAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};
} // namespace

TEST_F(WebView, ThePageLoadsAndCloseTakesTheViewsAwayAndResumes)
{
    LoopbackHttpServer server(10, 10);
    server.SetFile("page.html", "<html>hello</html>");
    WebViewController controller;
    controller.Load(server.Url("/file/page.html"));
    EXPECT_TRUE(controller.IsShown());
    EXPECT_TRUE(WebViewController::IsStatusBarShown());
    UpdateUntilLoaded(controller);
    EXPECT_EQ(controller.GetPage(), "<html>hello</html>");

    // The web view spans y 16 to 448 and the button 448 to 480, so y 200 is on the page, y 460 on
    // Close and y 10 above both.
    EXPECT_TRUE(WebViewController::HitAll(160, 200)); // the page takes touches, the button closes
    EXPECT_FALSE(WebViewController::HitAll(160, 10));
    // A tap on the page is taken but leaves the view shown.
    EXPECT_TRUE(WebViewController::TapAll(160, 200));
    EXPECT_TRUE(controller.IsShown());
    EXPECT_TRUE(WebViewController::TapAll(160, 460));
    EXPECT_FALSE(controller.IsShown());
    EXPECT_FALSE(WebViewController::IsStatusBarShown());
    EXPECT_FALSE(WebViewController::HitAll(160, 200));
    // Closing resumes the player even though nothing paused it.
    EXPECT_EQ(s_PauseCalls, std::vector<int>{0});
}

TEST_F(WebView, AFailedLoadShowsTheEscapedErrorPageAndCloseStillWorks)
{
    EXPECT_EQ(WebViewController::ErrorPage("a <script>alert('x') & \"y\"</script>"),
              "<html><center><font size=+5 color='red'>An error occurred:<br>a &lt;script&gt;alert(&#39;x&#39;) "
              "&amp; &quot;y&quot;&lt;/script&gt;</font></center></html>");

    LoopbackHttpServer server(10, 10);
    // Each case must end on the error page with its description in it: one answered by the server,
    // two refused before any download.
    const struct
    {
        std::string url;
        const char* description; // part of the page
    } cases[] = {
        {server.Url("/status/404"), "the server answered 404"},
        {"file:///etc/passwd", "The address cannot be loaded"},
        {"javascript:alert(1)", "The address cannot be loaded"},
    };
    for (const auto& test : cases)
    {
        // A new controller each round; it unregisters when the round ends.
        WebViewController controller;
        controller.Load(test.url);
        UpdateUntilLoaded(controller);
        EXPECT_NE(controller.GetPage().find("An error occurred:<br>"), std::string::npos) << test.url;
        EXPECT_NE(controller.GetPage().find(test.description), std::string::npos) << controller.GetPage();
        controller.Action();
        EXPECT_FALSE(controller.IsShown());
    }
    // One pause call per Action, one Action per case.
    EXPECT_EQ(s_PauseCalls.size(), 3u);
}

// A page that never answers: frames go on, and closing does not wait for the server.
TEST_F(WebView, APageThatNeverAnswersLeavesFramesRunning)
{
    LoopbackHttpServer server(10, 10);
    const double start = GetTimeSinceStartup();
    {
        WebViewController controller;
        // A page that does not finish during the test; 20 frames run with no sleep must leave it
        // still loading without blocking.
        controller.Load(server.Url("/drip/100000"));
        for (int frame = 0; frame < 20; ++frame)
            WebViewController::UpdateAll();
        EXPECT_TRUE(controller.IsLoading());
        controller.Action();
        EXPECT_FALSE(controller.IsLoading());
    }
    // The whole block, the controller's destruction included, must end inside 2.5 s.
    EXPECT_LT(GetTimeSinceStartup() - start, 2.5);
}

// A touch on the web view belongs to it: the engine's touch table never sees it, and one that ends on Close closes.
TEST_F(WebView, TouchesOnTheViewDoNotReachTheEngine)
{
    // A 320 by 480 screen and a real InputManager give the scripted touches somewhere to land;
    // scripted state is reset before and after so no finger stays down for other tests.
    ScreenManager::Create();
    ScreenManagerInstance().SetWidthAndHeight(320, 480);
    InputManager input{kMemBaseObject, kCreateObjectDefault};
    ManagerContext::Instance().SetManager(ManagerContext::kInputManager, &input);
    GUIEventManagerInstance().Reset();
    InitializeInput();
    ResetScriptedInputState();

    WebViewController controller;
    // A refused address shows the view at once, with the error page and no network.
    controller.Load("file:///refused"); // no download needed
    const auto touch = [](ScriptedInputEvent::Kind kind, int finger, float x, float y)
    {
        ScriptedInputEvent event;
        event.kind = kind;
        event.id = finger;
        event.values[0] = x;
        event.values[1] = y;
        DeliverScriptedInputEvent(event);
    };
    // Finger 0 starts on Close and belongs to the views; finger 1 starts above the web view and
    // goes to the touch table.
    touch(ScriptedInputEvent::kTouchBegan, 0, 160, 460); // on Close
    touch(ScriptedInputEvent::kTouchBegan, 1, 160, 8);   // above the view: the game's
    AdvanceInputFrame();
    // Only finger 1 is counted.
    EXPECT_EQ(GetTouchCount(), 1u);
    touch(ScriptedInputEvent::kTouchMoved, 0, 150, 462);
    // The end point 150, 462 is still inside Close, so the tap closes the view, and finger 0 is
    // never counted.
    touch(ScriptedInputEvent::kTouchEnded, 0, 150, 462);
    AdvanceInputFrame();
    EXPECT_EQ(GetTouchCount(), 1u);
    EXPECT_FALSE(controller.IsShown());
    // Ending finger 1 leaves no finger down before the reset.
    touch(ScriptedInputEvent::kTouchEnded, 1, 160, 8);

    ManagerContext::Instance().SetManager(ManagerContext::kInputManager, nullptr);
    ScreenManager::Destroy();
    ResetScriptedInputState();
}

// The views over a cleared frame: the page white, the red error text on it, the button under it, the frame's colour
// above them.
TEST_F(WebView, TheViewsAreDrawnOverTheFrame)
{
    HeadlessGL context(320, 480);
    VEZUD_REQUIRE_GL(context);
    WebViewController controller;
    controller.Load("file:///refused");
    // The clear colour is blue, so any point the views leave uncovered reads blue.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawDeviceViews(320, 480, 320, 480);
    std::vector<unsigned char> page(320 * 432 * 4);
    // The page covers view rows 16 to 448 from the top, which are GL rows 32 to 464 from the
    // bottom of a 480-row surface.
    glReadPixels(0, 32, 320, 432, GL_RGBA, GL_UNSIGNED_BYTE, page.data()); // GL rows count from the bottom
    int white = 0, red = 0;
    for (size_t i = 0; i < page.size(); i += 4)
    {
        white += page[i] == 255 && page[i + 1] == 255 && page[i + 2] == 255;
        red += page[i] == 255 && page[i + 1] == 0 && page[i + 2] == 0;
    }
    // More than 80 % of the page must be pure white and over 100 pixels pure red, the error text.
    EXPECT_GT(white, 320 * 432 * 8 / 10);
    EXPECT_GT(red, 100);
    unsigned char above[4], button[4];
    context.ReadPixel(160, 475, above);
    // Rows 475 and 16 from the bottom are 5 and 464 from the top: above the web view and inside
    // Close.
    context.ReadPixel(4, 16, button);
    EXPECT_EQ(above[2], 255);
    EXPECT_EQ(above[0], 0);
    // kButtonColor's 0.85 and 0.88 times 255 are about 217 and 224.
    EXPECT_NEAR(button[0], 217, 2);
    EXPECT_NEAR(button[2], 224, 2);
    controller.Action();
    glClear(GL_COLOR_BUFFER_BIT);
    DrawDeviceViews(320, 480, 320, 480);
    // After closing, the centre of the frame shows only the clear colour.
    context.ReadPixel(160, 240, above);
    EXPECT_EQ(above[2], 255);
    EXPECT_EQ(above[0], 0);
}
