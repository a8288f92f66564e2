/*
 * Keeps one pending screenshot request in file-level state. QueueScreenshot fills it after
 * checking the name, and CapturePendingScreenshot consumes it. The capture grabs the window
 * rectangle from the device, either once or, for a super size of 2 or more, n by n times
 * interleaved into one larger image. It then hands the image and its path to a single writer
 * thread as a heap job. That thread converts the image to RGB24, encodes the PNG and frees the
 * job. A new capture first waits for the previous write, and every capture path ends the pending
 * state.
 */
#include "Runtime/Misc/CaptureScreenshot.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Allocated per capture and owned by the writer thread from Run onward; WriteScreenshotJob deletes
// both it and its image.
struct ScreenshotJob
{
    std::string path;
    Image* image;
};

std::string s_PendingPath;
bool s_Pending = false;
int s_SuperSize = 0;
// At most one write runs at a time, because each capture waits for the previous one to exit before
// starting the next.
Thread s_WriterThread;

void* WriteScreenshotJob(void* userData)
{
    ScreenshotJob* job = static_cast<ScreenshotJob*>(userData);
    Image& image = *job->image;
    // The grab is RGBA32 and is reduced to RGB24 in place before encoding; the && skips the encode
    // when reformatting fails.
    bool stored = ReformatImage(image, image.GetWidth(), image.GetHeight(), kTexFormatRGB24, 0) &&
                  EncodeImageToPNGFile(image, job->path);
    if (!stored)
        LogStringWithLocation("Failed to store screen shot", 0, "Runtime/Misc/CaptureScreenshot", 313, LogMode::kError,
                              0, 0);
    // Freed on success and failure alike, under the same memory label they were made with.
    VezudDelete(job->image, kMemTexture);
    VezudDelete(job, kMemTexture);
    return nullptr;
}

// Clearing the path as well keeps GetPendingScreenshotPath empty when nothing is pending.
void ClearPending()
{
    s_PendingPath.clear();
    s_Pending = false;
}

// Renders the frame n x n times with sub-pixel offsets and interleaves the read-backs; null when one fails.
Image* CaptureSuperSampled(GfxDevice& device, int n, int x0, int y0, int w, int h)
{
    Image* large = VEZUD_NEW(Image, kMemTexture)(n * w, n * h, kTexFormatRGBA32);
    // One read-back buffer is reused for all n*n sub-frames; only large leaves the function.
    Image frame(w, h, kTexFormatRGBA32);
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            if (RenderManager* renderManager = GetRenderManagerPtr())
                renderManager->RenderOnscreenCameras();
            if (!device.GrabScreen(x0, y0, w, h, frame.GetImageData()))
            {
                // The partly filled image is freed here, so the caller only has to handle null.
                VezudDelete(large, kMemTexture);
                return nullptr;
            }
            InterleaveScreenshotSubFrame(*large, frame, n, i, j);
        }
    }
    return large;
}
} // namespace

bool IsSafeScreenshotName(const std::string& fileName)
{
    if (fileName.empty() || fileName[0] == '/')
        return false;
    size_t start = 0;
    // Splits at each '/', including an empty last component after a trailing slash. "a/.." yields
    // "a" then "..", so it is refused, while "..png" and "a..b" are components of other lengths
    // and pass.
    while (start <= fileName.size())
    {
        size_t end = fileName.find('/', start);
        if (end == std::string::npos)
            end = fileName.size();
        if (fileName.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        // start passes size() only after the last component, which ends the loop.
        start = end + 1;
    }
    return true;
}

void QueueScreenshot(const std::string& fileName, int superSize)
{
    if (!IsSafeScreenshotName(fileName))
    {
        ErrorString(Format("CaptureScreenshot: '%s' is refused: the file name must be relative to the documents "
                           "folder and may not contain \"..\"",
                           fileName.c_str()));
        return;
    }
    // Stored only once the name passes, so a refused name leaves any earlier request intact.
    s_PendingPath = JoinPath(GetDocumentsDirectoryPath(), fileName);
    s_Pending = true;
    // Clamped to 0..16: -3 becomes 0 and 40 becomes 16.
    s_SuperSize = superSize < 0 ? 0 : (superSize > 16 ? 16 : superSize);
}

bool IsScreenshotPending()
{
    return s_Pending;
}

const std::string& GetPendingScreenshotPath()
{
    return s_PendingPath;
}

int GetPendingScreenshotSuperSize()
{
    return s_SuperSize;
}

void InterleaveScreenshotSubFrame(Image& large, const Image& frame, int n, int i, int j)
{
    const int w = frame.GetWidth(), h = frame.GetHeight();
    for (int y = 0; y < h; ++y)
    {
        const UInt8* source = frame.GetRowPtr(y);
        // Sub-frame row y fills every n-th row of large, starting at j; with n=2 and j=1, row 2
        // goes to row 5.
        UInt8* target = large.GetRowPtr(n * y + j);
        for (int x = 0; x < w; ++x)
            std::memcpy(target + size_t(n * x + i) * 4, source + size_t(x) * 4, 4);
    }
}

void CapturePendingScreenshot()
{
    if (!s_Pending)
        return;
    GfxDevice* device = GfxDeviceInstance();
    const RenderManager* renderManager = GetRenderManagerPtr();
    const Rectf rect = renderManager != nullptr ? renderManager->GetSecondWindowRect() : Rectf();
    const int w = int(rect.width), h = int(rect.height), x0 = int(rect.x), y0 = int(rect.y);
    // A missing device or an empty rectangle drops the request with an error rather than leaving
    // it pending.
    if (device == nullptr || w <= 0 || h <= 0)
    {
        LogStringWithLocation("Failed to capture screen shot", 0, "Runtime/Misc/CaptureScreenshot", 552,
                              LogMode::kError, 0, 0);
        ClearPending();
        return;
    }
    Image* image = nullptr;
    // Super sizes 0 and 1 both take the single-grab path.
    if (s_SuperSize <= 1)
    {
        image = VEZUD_NEW(Image, kMemTexture)(w, h, kTexFormatRGBA32);
        if (!device->GrabScreen(x0, y0, w, h, image->GetImageData()))
        {
            VezudDelete(image, kMemTexture);
            image = nullptr;
        }
    }
    else
        image = CaptureSuperSampled(*device, s_SuperSize, x0, y0, w, h);
    if (image == nullptr)
    {
        LogStringWithLocation("Failed to capture screen shot", 0, "Runtime/Misc/CaptureScreenshot", 552,
                              LogMode::kError, 0, 0);
        ClearPending();
        return;
    }

    ScreenshotJob* job = VEZUD_NEW(ScreenshotJob, kMemTexture)();
    job->path = s_PendingPath;
    job->image = image;
    // Joins the previous job's thread so the one Thread object can be started again and two writes
    // never overlap.
    s_WriterThread.WaitForExit(true);
    s_WriterThread.Run(&WriteScreenshotJob, job);
    ClearPending();
}

void WaitForScreenshotWriter()
{
    s_WriterThread.WaitForExit(true);
}
