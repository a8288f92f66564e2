/*
 * Tests BaseVideoTexture through FedVideoTexture, whose Update only counts calls and takes the
 * latest pushed frame. They check the buffer and texture sizes, the UV scale and border for
 * several frame sizes, and how UpdateAllVideo, PauseAllVideo and StopAllVideo treat the live list.
 * They also check that overflowing sizes leave no buffer, and that frames handed over from a
 * producer thread arrive whole. Each test creates its textures with MakeVideo and must Destroy
 * each of them, so the global list ends empty.
 */
#include "Runtime/Graphics/BaseVideoTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image.h"
#include "Testing/LogCapture.h"

namespace
{
// A video texture fed by the test: each update takes the frame pushed last.
class FedVideoTexture : public BaseVideoTexture
{
public:
    FedVideoTexture(MemoryLabel label, ObjectCreationMode mode)
        : BaseVideoTexture(label, mode)
    {
    }
    void Update() override
    {
        // The count goes up whether or not a frame was waiting, so tests can tell skipped textures
        // from updated ones.
        ++updates;
        TakePushedFrame();
    }
    int updates = 0;
};

FedVideoTexture* MakeVideo()
{
    // The texture is created through the engine's allocator, so it has to be freed through Destroy
    // rather than delete.
    return VEZUD_NEW(FedVideoTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
}

void Destroy(BaseVideoTexture* texture)
{
    Object::DeleteWithLabel(texture);
}

std::vector<UInt32> Frame(int width, int height, UInt32 seed)
{
    std::vector<UInt32> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = seed * 2654435761U + UInt32(i);
    return pixels;
}
} // namespace

// Sizes of buffer and texture, the UV scale, and the border copied from the last row and column.
TEST(BaseVideoTexture, SizesUVScaleAndBorder)
{
    struct Case
    {
        int width, height, textureWidth, textureHeight, bufferWidth, bufferHeight;
        float u, v;
    };
    const Case cases[] = {
        {320, 240, 512, 256, 321, 241, 0.625F, 0.9375F},
        {256, 256, 256, 256, 256, 256, 1.0F, 1.0F},
        {1, 1, 1, 1, 1, 1, 1.0F, 1.0F},
    };
    for (const Case& c : cases)
    {
        FedVideoTexture* texture = MakeVideo();
        // Before any frame, the defaults hold: video size 16 and no buffer, so the copy below
        // fails.
        EXPECT_EQ(texture->GetImageWidth(), 16);
        ImageReference none;
        EXPECT_FALSE(texture->CopyImageScaled(none, 0));
        const std::vector<UInt32> frame = Frame(c.width, c.height, 7);
        texture->PushFrame(frame.data(), c.width, c.height, c.width * 4);
        ASSERT_TRUE(texture->TakePushedFrame());
        EXPECT_EQ(texture->GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(texture->GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(texture->GetBufferWidth(), c.bufferWidth);
        EXPECT_EQ(texture->GetBufferHeight(), c.bufferHeight);
        EXPECT_FLOAT_EQ(texture->GetUVScaleX(), c.u);
        EXPECT_FLOAT_EQ(texture->GetUVScaleY(), c.v);
        EXPECT_EQ(texture->GetMemoryFootprint(), c.textureWidth * c.textureHeight * 4);
        EXPECT_TRUE(texture->IsUpdatedThisFrame());
        const UInt32* buffer = texture->GetImageBuffer();
        const int bw = texture->GetBufferWidth();
        for (int y = 0; y < c.bufferHeight; ++y)
        {
            // Clamping the source coordinates to the last row and column gives the value the
            // border must carry.
            const int sourceY = std::min(y, c.height - 1);
            for (int x = 0; x < c.bufferWidth; ++x)
                ASSERT_EQ(buffer[size_t(y) * bw + x], frame[size_t(sourceY) * c.width + std::min(x, c.width - 1)])
                    << c.width << "x" << c.height << " at " << x << "," << y;
        }
        Image copy(c.width, c.height, kTexFormatARGB32);
        EXPECT_TRUE(texture->CopyImageScaled(copy, 0));
        // The copy is the video size, so it must match the frame exactly, with no border pixels.
        EXPECT_EQ(std::memcmp(copy.GetImageData(), frame.data(), frame.size() * 4), 0);
        Destroy(texture);
    }
}

// Only playing textures are updated, in creation order; the updated flag lasts one frame; level loads pause,
// quitting stops; a texture destroyed keeps the order of the others.
TEST(BaseVideoTexture, UpdateAllVideoAndTheList)
{
    FedVideoTexture* a = MakeVideo();
    FedVideoTexture* b = MakeVideo();
    FedVideoTexture* c = MakeVideo();
    a->Play();
    c->Play();
    const std::vector<UInt32> frame = Frame(4, 4, 1);
    // Only c gets a frame. a is updated but has nothing to take, so it is not marked updated.
    c->PushFrame(frame.data(), 4, 4, 16);
    BaseVideoTexture::UpdateAllVideo();
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 0);
    EXPECT_EQ(c->updates, 1);
    EXPECT_TRUE(c->IsUpdatedThisFrame());
    EXPECT_FALSE(a->IsUpdatedThisFrame());
    BaseVideoTexture::UpdateAllVideo();
    // The second pass clears c's flag, and with no new frame nothing sets it again.
    EXPECT_FALSE(c->IsUpdatedThisFrame());

    // Destroying the middle texture checks that removal keeps the others in creation order.
    Destroy(b);
    const std::vector<BaseVideoTexture*>& list = BaseVideoTexture::GetVideoTextures();
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], c);

    BaseVideoTexture::PauseAllVideo();
    EXPECT_FALSE(a->IsPlaying());
    BaseVideoTexture::UpdateAllVideo();
    // a is still at 2 from the two earlier passes, which shows the paused texture was skipped.
    EXPECT_EQ(a->updates, 2);
    c->Play();
    BaseVideoTexture::StopAllVideo();
    EXPECT_FALSE(c->IsPlaying());
    Destroy(a);
    Destroy(c);
    EXPECT_TRUE(BaseVideoTexture::GetVideoTextures().empty());
}

// Sizes whose buffer would overflow are logged and leave no buffer; uploads and copies then do nothing.
TEST(BaseVideoTexture, OverflowingSizesKeepNoBuffer)
{
    FedVideoTexture* texture = MakeVideo();
    LogCapture log;
    // The buffer would be 40001 x 40001, and 40001 * 40002 passes 2^30, so the allocation is
    // refused and logged.
    texture->InitVideoMemory(40000, 40000);
    EXPECT_TRUE(log.Contains("integer overflow in multiplication"));
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    texture->UploadTextureData();
    EXPECT_FALSE(texture->IsUpdatedThisFrame());
    Image copy(4, 4, kTexFormatARGB32);
    EXPECT_FALSE(texture->CopyImageScaled(copy, 0));
    // With no buffer held, this returns early; calling it must be harmless.
    texture->ReleaseVideoMemory();
    Destroy(texture);
}

// A producer thread pushes frames (changing size half way) while the main thread updates, then stops and frees
// the buffer: every uploaded frame is whole, and nothing races (the sanitizer build checks).
TEST(BaseVideoTexture, ProducerThreadHandsFramesOver)
{
    FedVideoTexture* texture = MakeVideo();
    texture->Play();
    std::atomic<bool> running{true};
    std::atomic<int> pushed{0};
    std::thread producer(
        [&]
        {
            for (UInt32 n = 1; running.load(); ++n)
            {
                // Only this thread increments pushed, so both reads agree. After 200 pushes,
                // frames switch from 320 x 240 to 64 x 48.
                const int width = pushed.load() < 200 ? 320 : 64, height = pushed.load() < 200 ? 240 : 48;
                // Every pixel of frame n holds n: a torn frame would mix two values.
                std::vector<UInt32> frame(size_t(width) * height, n);
                texture->PushFrame(frame.data(), width, height, width * 4);
                pushed.fetch_add(1);
            }
        });
    int uploaded = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop runs until both enough pushes and enough uploads have happened, or the deadline
    // passes.
    while (std::chrono::steady_clock::now() < deadline && (pushed.load() < 400 || uploaded < 20))
    {
        BaseVideoTexture::UpdateAllVideo();
        if (texture->IsUpdatedThisFrame())
        {
            ++uploaded;
            const UInt32* buffer = texture->GetImageBuffer();
            const int bw = texture->GetBufferWidth();
            // Border texels copy edge pixels, so a whole frame leaves every buffer texel, border
            // included, equal to the first.
            const UInt32 first = buffer[0];
            for (int y = 0; y < texture->GetBufferHeight(); ++y)
                for (int x = 0; x < bw; ++x)
                    ASSERT_EQ(buffer[size_t(y) * bw + x], first);
        }
        std::this_thread::yield();
    }
    // This waits until a 64-wide frame has actually been taken, since the size switch on the
    // producer side may not have reached the buffer yet.
    while (std::chrono::steady_clock::now() < deadline && texture->GetVideoWidth() != 64)
    {
        BaseVideoTexture::UpdateAllVideo();
        std::this_thread::yield();
    }
    texture->Stop();
    // The buffer is freed while the producer still pushes. PushFrame touches only the
    // mutex-guarded pushed frame.
    texture->ReleaseVideoMemory();
    running.store(false);
    producer.join();
    EXPECT_GT(uploaded, 0) << pushed.load();
    EXPECT_EQ(texture->GetVideoWidth(), 64);
    // 64 is a power of two, so the buffer gets no border column.
    EXPECT_EQ(texture->GetBufferWidth(), 64);
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    Destroy(texture);
}
