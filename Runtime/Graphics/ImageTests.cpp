#include "Runtime/Graphics/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Testing/LogCapture.h"
#include "Testing/TemporaryFolder.h"

// Rows are stored bottom to top: the PNG's first row is the image's last; RGB24 keeps three channels.
TEST(Image, PNGKeepsRowOrderAndChannels)
{
    const TemporaryFolder folder("vezud-image");
    Image image(3, 2, kImageFormatRGBA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            UInt8* p = image.GetRowPtr(y) + x * 4;
            p[0] = UInt8(10 * x + 1);
            p[1] = UInt8(100 * y + 2);
            p[2] = 7;
            p[3] = 0; // dropped by the conversion
        }
    ASSERT_TRUE(ReformatImage(image, 3, 2, kImageFormatRGB24, 0));
    EXPECT_EQ(image.GetRowBytes(), 9);
    const std::string path = folder.File("rows.png");
    ASSERT_TRUE(SaveImageToPNGFile(image, path));

    Image loaded;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage(path, loaded, error)) << error;
    ASSERT_EQ(loaded.GetWidth(), 3);
    ASSERT_EQ(loaded.GetHeight(), 2);
    const UInt8* topRight = loaded.GetRowPtr(1) + 2 * 4;
    EXPECT_EQ(topRight[0], 21);
    EXPECT_EQ(topRight[1], 102);
    EXPECT_EQ(topRight[2], 7);
    EXPECT_EQ(topRight[3], 255);

    // The file says RGB, 8 bits: colour type 2 at byte 25 of the header chunk.
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char header[26];
    ASSERT_EQ(std::fread(header, 1, sizeof(header), file), sizeof(header));
    std::fclose(file);
    EXPECT_EQ(header[24], 8);
    EXPECT_EQ(header[25], 2);
}

TEST(Image, BrokenPNGAndUnsupportedConversionFail)
{
    const TemporaryFolder folder("vezud-image");
    const std::string path = folder.File("broken.png");
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs("\x89PNG\r\n\x1a\n not really", file);
    std::fclose(file);
    Image image;
    std::string error;
    EXPECT_FALSE(LoadPNGFileToImage(path, image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(LoadPNGFileToImage(folder.File("missing.png"), image, error));

    // Larger than the reader takes: refused before any pixel is allocated.
    Image wide(kMaxPNGImageSize + 1, 1, kImageFormatRGB24);
    std::memset(wide.GetImageData(), 0, size_t(wide.GetRowBytes()));
    ASSERT_TRUE(SaveImageToPNGFile(wide, folder.File("wide.png")));
    EXPECT_FALSE(LoadPNGFileToImage(folder.File("wide.png"), image, error));
    EXPECT_EQ(error, "the image is larger than 4096 pixels");

    LogCapture log;
    Image small(2, 2, kImageFormatRGBA32);
    EXPECT_FALSE(ReformatImage(small, 4, 4, kImageFormatRGB24, 0));
    EXPECT_TRUE(log.Contains("ReformatImage: format 4 2x2 to format 3 4x4 is not supported"));
    EXPECT_FALSE(SaveImageToPNGFile(small, "/nonexistent-folder/x.png"));
    EXPECT_TRUE(log.Contains("Failed to open file at path: /nonexistent-folder/x.png"));
}
