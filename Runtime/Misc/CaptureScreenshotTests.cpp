/*
 * Tests the screenshot queue and capture. The cases cover name checks against the documents
 * folder, super size clamping, sub-frame interleaving, dropping a request when no graphics device
 * exists, and a real capture through a headless GL context. Each test runs inside a
 * TemporaryDocuments, so written files land in a throwaway folder. Each reads the recorded request
 * back through the getters.
 */
#include "Runtime/Misc/CaptureScreenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/File.h"
#include "Testing/HeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/ScopedSwitch.h"
#include "Testing/TemporaryFolder.h"

namespace
{
// The documents folder in a temporary data folder for one test.
class TemporaryDocuments
{
public:
    // Runs after both members are built, so the documents path already resolves under the
    // overridden data folder and is created there.
    TemporaryDocuments() { std::filesystem::create_directories(GetDocumentsDirectoryPath()); }
    std::string Path() const { return GetDocumentsDirectoryPath(); }

private:
    TemporaryFolder m_Data{"vezud-screenshot"};
    // Declared after m_Data, so the override is set up after the temporary folder exists and is
    // torn down before it, since members are destroyed in reverse order.
    ScopedSwitch<std::string> m_DataFolder{
        [](const std::string& path) { SetUserFolderOverride(kUserDataFolder, path); }, m_Data.Path(), ""};
};
} // namespace

TEST(CaptureScreenshot, NamesThatLeaveTheDocumentsFolderAreRefused)
{
    const TemporaryDocuments temporary;
    const std::string documents = temporary.Path();
    // Only whole ".." components are refused: "..png" and "a..b/c.png" pass, while "a/.." and ".."
    // fail, as do an absolute path and an empty name.
    const struct
    {
        const char* name;
        bool accepted;
    } cases[] = {
        {"shot.png", true},   {"shots/a.png", true},  {"..png", true},
        {"a..b/c.png", true}, {"../shot.png", false}, {"a/../../b.png", false},
        {"a/..", false},      {"..", false},          {"/tmp/shot.png", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        // Queuing a valid name first shows that a refused name keeps the earlier request, so the
        // expected path falls back to earlier.png.
        QueueScreenshot("earlier.png", 1);
        QueueScreenshot(c.name, 1);
        EXPECT_EQ(GetPendingScreenshotPath(), JoinPath(documents, c.accepted ? c.name : "earlier.png")) << c.name;
        if (!c.accepted)
        {
            // The error message quotes the refused name.
            EXPECT_TRUE(log.Contains(std::string("CaptureScreenshot: '") + c.name + "' is refused")) << c.name;
        }
    }
}

TEST(CaptureScreenshot, SuperSizeIsClamped)
{
    const TemporaryDocuments documents;
    // Pairs of requested and recorded super size, covering both ends of the 0..16 range and values
    // past them.
    const int cases[][2] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {16, 16}, {40, 16}};
    for (const auto& c : cases)
    {
        QueueScreenshot("s.png", c[0]);
        EXPECT_EQ(GetPendingScreenshotSuperSize(), c[1]) << c[0];
    }
}

// Pixel (x, y) of the sub-frame (i, j) lands at (n x + i, n y + j).
TEST(CaptureScreenshot, SubFramesInterleave)
{
    const int n = 2, w = 3, h = 2;
    Image large(n * w, n * h, kTexFormatRGBA32);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            Image frame(w, h, kTexFormatRGBA32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // Each pixel carries its own x and y and the sub-frame's i and j, so the large
                    // image shows where every byte came from.
                    UInt8* p = frame.GetRowPtr(y) + x * 4;
                    p[0] = UInt8(x);
                    p[1] = UInt8(y);
                    p[2] = UInt8(i);
                    p[3] = UInt8(j);
                }
            InterleaveScreenshotSubFrame(large, frame, n, i, j);
        }
    for (int Y = 0; Y < n * h; ++Y)
        for (int X = 0; X < n * w; ++X)
        {
            const UInt8* p = large.GetRowPtr(Y) + X * 4;
            // For large pixel (X, Y) the source is x = X / n in sub-frame i = X % n, and likewise
            // for Y; with n=2, X=5 comes from x=2 of sub-frame i=1.
            EXPECT_EQ(p[0], X / n);
            EXPECT_EQ(p[1], Y / n);
            EXPECT_EQ(p[2], X % n);
            EXPECT_EQ(p[3], Y % n);
        }
}

TEST(CaptureScreenshot, WithoutADeviceTheRequestIsDropped)
{
    const TemporaryDocuments documents;
    LogCapture log;
    // An 8 by 8 rectangle rules out the empty-rectangle path, so the failure here comes from the
    // missing device.
    RenderManager renderManager(kMemBaseObject, kCreateObjectDefault);
    ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, &renderManager);
    renderManager.SetWindowRect(Rectf(0, 0, 8, 8));
    QueueScreenshot("none.png", 0);
    CapturePendingScreenshot();
    EXPECT_TRUE(log.Contains("Failed to capture screen shot"));
    EXPECT_FALSE(IsScreenshotPending());
    // Joins any writer before checking, so the absent file cannot be a timing accident.
    WaitForScreenshotWriter();
    EXPECT_FALSE(FileExists(JoinPath(GetDocumentsDirectoryPath(), "none.png")));
}

// The frame about to be presented, at the window rectangle's size (or super size times it), in three channels;
// only the last request before the capture is written, and a file already there is replaced.
TEST(CaptureScreenshot, CapturesTheBoundFramebuffer)
{
    HeadlessGL context(8, 6);
    VEZUD_REQUIRE_GL(context);
    const TemporaryDocuments temporary;
    const std::string documents = temporary.Path();
    LogCapture log;
    // The hook makes InitializeGfxDevice build the GLES device over the headless context, and it
    // is reset once that is done.
    SetGfxDeviceCreationHook([]() { return CreateGfxDeviceGLES(); });
    ASSERT_TRUE(InitializeGfxDevice(GetPlayerStartupColorSpace()));
    SetGfxDeviceCreationHook(nullptr);
    // Drops device startup messages so later checks see only what the capture logs.
    log.Clear();
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, 8, 6);
    const float color[4] = {0.2F, 0.4F, 0.6F, 1.0F};
    // 0.2, 0.4 and 0.6 of 255 give the 51, 102 and 153 expected in the files.
    device.Clear(kGfxClearAll, color, 1.0F, 0);
    RenderManager renderManager(kMemBaseObject, kCreateObjectDefault);
    ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, &renderManager);
    renderManager.SetWindowRect(Rectf(0, 0, 8, 6));

    const std::string plain = JoinPath(documents, "plain.png");
    // A file already at plain.png must be replaced by the capture.
    WriteBytesToFile("old", 3, plain);
    QueueScreenshot("first.png", 0);
    // Replaces the first.png request before any capture, so only plain.png is written.
    QueueScreenshot("plain.png", 0);
    CapturePendingScreenshot();
    QueueScreenshot("super.png", 2);
    // This capture waits internally for the plain.png write before starting its own.
    CapturePendingScreenshot();
    WaitForScreenshotWriter();
    EXPECT_FALSE(FileExists(JoinPath(documents, "first.png")));

    Image image;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage(plain, image, error)) << error;
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_EQ(image.GetHeight(), 6);
    const UInt8* p = image.GetRowPtr(3) + 4 * 4;
    EXPECT_NEAR(p[0], 51, 1);
    EXPECT_NEAR(p[1], 102, 1);
    EXPECT_NEAR(p[2], 153, 1);
    ASSERT_TRUE(LoadPNGFileToImage(JoinPath(documents, "super.png"), image, error)) << error;
    // Super size 2 doubles the 8 by 6 rectangle to 16 by 12.
    EXPECT_EQ(image.GetWidth(), 16);
    EXPECT_EQ(image.GetHeight(), 12);
    // The bottom-right pixel's third channel must still match the clear color's blue.
    EXPECT_NEAR(image.GetRowPtr(11)[15 * 4 + 2], 153, 1);
    CleanupGfxDevice();
}
