/*
 * Compares a rendered frame with a reference PNG, byte by byte. When the environment variable is
 * set, the frame is first written as the reference. The reference is then loaded and checked for
 * the same size and format. Each channel's difference feeds the worst value, a count of values
 * over the tolerance and a difference image. An empty string means a match. On a mismatch, the
 * frame and the difference image are saved to the temporary folder and named in the message.
 */
#include "Testing/ReferenceImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"

namespace fs = std::filesystem;

std::string CompareWithReferenceImage(const ImageReference& frame, const std::string& referencePath, int tolerance,
                                      const std::string& rewrite)
{
    const char* write = std::getenv("VEZUD_WRITE_REFERENCE_IMAGES");
    // Writing comes before loading, so the load below reads the file just written.
    if (write != nullptr && *write != '\0' && !SaveImageToPNGFile(frame, referencePath))
        return "could not write the reference " + referencePath;
    Image expected;
    std::string error;
    if (!LoadPNGFileToImage(referencePath, expected, error))
        return "no reference " + referencePath + ": " + error + " (" + rewrite + " writes it from this frame)";
    std::ostringstream message;
    if (expected.GetWidth() != frame.GetWidth() || expected.GetHeight() != frame.GetHeight() ||
        expected.GetFormat() != frame.GetFormat())
    {
        message << "the reference " << referencePath << " is " << expected.GetWidth() << " x " << expected.GetHeight()
                << " in format " << expected.GetFormat() << ", the frame " << frame.GetWidth() << " x "
                << frame.GetHeight() << " in format " << frame.GetFormat();
        return message.str();
    }
    const int width = frame.GetWidth(), height = frame.GetHeight();
    // Bytes per pixel from the row size: a 32-wide RGBA32 row of 128 bytes gives 4, and RGB24
    // gives 3. With width 0 the loops do nothing and the images match.
    const int channels = width > 0 ? std::min(frame.GetRowBytes(), expected.GetRowBytes()) / width : 0;
    Image difference(width, height, frame.GetFormat());
    int worst = 0, differing = 0;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * channels; ++i)
        {
            const int d = std::abs(int(frame.GetRowPtr(y)[i]) - int(expected.GetRowPtr(y)[i]));
            worst = std::max(worst, d);
            // Counts channels, not pixels, over the tolerance.
            differing += d > tolerance;
            // Alpha is kept opaque. Other channels are scaled by 16 and capped, so a difference of
            // 10 shows as 160 and any difference of 16 or more as 255.
            difference.GetRowPtr(y)[i] = channels == 4 && i % 4 == 3 ? 255 : UInt8(std::min(255, d * 16));
        }
    // The tolerance is inclusive: a worst difference equal to it passes.
    if (worst <= tolerance)
        return std::string();
    // "sky.png" gives "sky", so the files are "vezud-sky.png" and "vezud-sky-difference.png".
    const std::string name = fs::path(referencePath).stem().string();
    const fs::path kept = fs::temp_directory_path() / ("vezud-" + name + ".png");
    const fs::path differences = fs::temp_directory_path() / ("vezud-" + name + "-difference.png");
    // The results of both saves are ignored; the message names the paths in either case.
    SaveImageToPNGFile(frame, kept.string());
    SaveImageToPNGFile(difference, differences.string());
    message << "the frame differs from " << referencePath << " by up to " << worst << " (tolerance " << tolerance
            << ", " << differing << " channels over it); the frame is in " << kept.string() << ", the difference in "
            << differences.string() << "; if the change is meant, " << rewrite << " writes a new reference";
    return message.str();
}
