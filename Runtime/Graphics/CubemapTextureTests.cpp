#include "Runtime/Graphics/CubemapTexture.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Testing/LogCapture.h"
#include "Testing/PlayerClasses.h"

namespace
{
class CubeAndVolume : public ::testing::Test
{
protected:
    void SetUp() override { RegisterPlayerClassesOnce(); }
};
} // namespace

// Power of two is tested before squareness; a cube map always has six images.
TEST_F(CubeAndVolume, CubemapInitRules)
{
    Cubemap* cube = ProduceObject<Cubemap>();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetClassID(), 89);
    EXPECT_TRUE(cube->IsDerivedFrom(Texture2D::GetClassIDStatic()));
    EXPECT_EQ(cube->GetTextureDimension(), 4);
    ASSERT_TRUE(cube->InitTexture(64, 64, kTexFormatRGBA32, 0, 1));
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetRawImageDataSize(), size_t(6 * 64 * 64 * 4));
    struct Case
    {
        int width, height;
        const char* message;
    };
    const Case cases[] = {{64, 32, "Cubemap faces must be square"},
                          {48, 48, "Texture has non-power of two size"},
                          {48, 32, "Texture has non-power of two size"}};
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(cube->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 6));
        EXPECT_TRUE(log.Contains(c.message)) << c.width << "x" << c.height;
        EXPECT_FALSE(log.Contains(c.width == 64 ? "non-power" : "square"));
        EXPECT_EQ(cube->GetImageWidth(), 64);
    }
    // No cube maps on this device: the upload leaves no GPU texture and the wrap mode as it was.
    GetGraphicsCaps().hasRenderToCubemap = false;
    cube->SetWrapMode(kTexWrapRepeat);
    cube->UploadToGfxDevice(true);
    EXPECT_FALSE(cube->IsUploaded());
    EXPECT_EQ(cube->GetSettings().m_WrapMode, kTexWrapRepeat);
    Object::DestroyLocked(cube);
}

// Volumes: every side a power of two; the depth is the image count; a 1x1x1 volume has one mip level.
TEST_F(CubeAndVolume, Texture3DInitRulesAndUpload)
{
    Texture3D* volume = VEZUD_NEW(Texture3D, kMemTexture)(kMemTexture, kCreateObjectDefault);
    EXPECT_EQ(volume->GetClassID(), 117);
    EXPECT_EQ(volume->GetTextureDimension(), 3);
    {
        LogCapture log;
        EXPECT_FALSE(volume->InitTexture(4, 4, kTexFormatRGBA32, 0, 3));
        EXPECT_TRUE(log.Contains("Texture has non-power of two size"));
    }
    ASSERT_TRUE(volume->InitTexture(4, 4, kTexFormatRGBA32, 0, 4));
    EXPECT_EQ(volume->GetDepth(), 4);
    EXPECT_EQ(volume->GetVolumeMipLevelCount(), 1);
    ASSERT_TRUE(volume->InitTexture(1, 1, kTexFormatRGBA32, Texture2D::kMipmapMask, 1));
    EXPECT_EQ(volume->GetVolumeMipLevelCount(), 1);
    ASSERT_TRUE(volume->InitTexture(8, 4, kTexFormatRGBA32, Texture2D::kMipmapMask, 16));
    EXPECT_EQ(volume->GetVolumeMipLevelCount(), 5);
    Object::DeleteWithLabel(volume);
}
