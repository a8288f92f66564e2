// The player program itself, run as a child process: its flags, the game's data, scripted input and a real window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Classes/FramebufferLayer.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Testing/PlayerLoopSteps.h"
#include "Testing/ReferenceImage.h"
#include "Testing/TemporaryFolder.h"

namespace
{
namespace fs = std::filesystem;
typedef std::vector<std::string> Lines;

std::string ReadText(const fs::path& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, read);
        std::fclose(file);
    }
    return text;
}

void WriteText(const fs::path& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

Lines SplitLines(const std::string& text)
{
    Lines lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The lines that start with the prefix, in order.
Lines LinesStartingWith(const std::string& text, const std::string& prefix)
{
    Lines lines;
    for (const std::string& line : SplitLines(text))
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

struct ProgramRun
{
    int status = -1;
    std::string output;
};

// Runs a command line with its standard output and error into the folder's "out.txt".
ProgramRun RunCommand(const std::string& command, const fs::path& folder)
{
    const fs::path out = folder / "out.txt";
    const std::string line = command + " > " + Quoted(out) + " 2>&1 < /dev/null";
    const int status = std::system(line.c_str());
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = ReadText(out);
    return run;
}

// The player with its user folders in the test folder and Mesa's software renderer.
std::string PlayerCommand(const fs::path& folder, const std::string& arguments)
{
    return std::string("env LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DIR='") + VEZUD_MESA_SHADER_CACHE_DIR + "' '" +
           VEZUD_PLAYER_EXECUTABLE + "' --data-home " + Quoted(folder / "home") + " --config-home " +
           Quoted(folder / "config") + " --cache-home " + Quoted(folder / "cache") + " " + arguments;
}

ProgramRun RunPlayer(const fs::path& folder, const std::string& arguments)
{
    return RunCommand(PlayerCommand(folder, arguments), folder);
}

void ExpectScreenshot(const fs::path& path, int width, int height)
{
    Image image;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage(path.string(), image, error)) << path << ": " << error;
    EXPECT_EQ(image.GetWidth(), width) << path;
    EXPECT_EQ(image.GetHeight(), height) << path;
}
} // namespace

// The player program's own answers: its flags, a malformed command line, a data folder it cannot start on.
TEST(PlayerProgram, FlagsAndStartupFailure)
{
    const TemporaryFolder temporary("vezud-program-flags");
    const fs::path folder = temporary.Path();
    auto run = [&](const std::string& arguments) { return RunPlayer(folder, arguments); };
    ProgramRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag :
         {"--data", "--headless", "--frames", "--input", "--output", "--timestep", "--screenshots", "--device",
          "--orientation", "--data-home", "--cache-home", "--config-home", "--trace", "--audio-out"})
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;

    ProgramRun malformed = run("--frames soon");
    EXPECT_EQ(malformed.status, 2);
    EXPECT_NE(malformed.output.find("--frames takes a whole number of frames, not 'soon'"), std::string::npos);

    ProgramRun noInput =
        run("--headless --data " + Quoted(folder / "Data") + " --input " + Quoted(folder / "missing.txt"));
    EXPECT_EQ(noInput.status, 2);
    EXPECT_NE(noInput.output.find("Scripted input: "), std::string::npos) << noInput.output;
    EXPECT_EQ(noInput.output.find("-> applicationDidFinishLaunching()"), std::string::npos);

    ProgramRun noData = run("--headless --frames 3 --data " + Quoted(folder / "Data"));
    EXPECT_EQ(noData.status, 1);
    EXPECT_NE(noData.output.find("-> registered mono modules 0x"), std::string::npos) << noData.output;
    EXPECT_NE(noData.output.find("   engine intialization failed\n"), std::string::npos) << noData.output;
}

// A headless run of the game's data with a trace: every frame's steps in the loop's order, the first frame
// presenting after it rendered, each stepped frame with one fixed step.
TEST(PlayerProgram, TraceOfEveryFrameFollowsTheLoopOrder)
{
    const TemporaryFolder temporary("vezud-program-trace");
    const fs::path folder = temporary.Path();
    const fs::path trace = folder / "trace.txt";
    ProgramRun run = RunPlayer(folder, "--headless --frames 4 --timestep 0.02 --data '" VEZUD_BUILD_DATA "' --trace " +
                                           Quoted(trace));
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<Lines> frames;
    for (const std::string& step : SplitLines(ReadText(trace)))
    {
        if (step == kPlayerLoopStepsBeforeFixed[0])
            frames.emplace_back();
        ASSERT_FALSE(frames.empty()) << step;
        frames.back().push_back(step);
    }
    // The launch frame, then at least one per repaint.
    ASSERT_GE(frames.size(), 5u);
    EXPECT_EQ(frames[0], PlayerLoopFrameSteps(true, 1));
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], PlayerLoopFrameSteps(false, 1)) << "frame " << i;
}

// The game's built data: the boot scene's scripts log their start sequence in order, a console line counts it,
// and the frames written are the screen's size.
TEST(PlayerProgram, GameDataBootsHeadless)
{
    const TemporaryFolder temporary("vezud-program-boot");
    const fs::path folder = temporary.Path();
    const fs::path output = folder / "out";
    ProgramRun run = RunPlayer(
        folder, "--headless --frames 30 --timestep 0.02 --screenshots 10 --data '" VEZUD_BUILD_DATA "' --output " +
                    Quoted(output));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(output / "player.log");
    Lines expected = {
        "Boot: scripts running",
        "Boot: sequence started",
        "Boot: 3 frames updated",
        "Boot: waited 3 frames",
        "Boot: waited 0.1 seconds",
        "Boot: resumed after the fixed step",
        "Boot: resumed after the end of the frame",
        "Boot: ready",
    };
    // Written once on the console: the log callback saw the eight entries above, the three below and, when the
    // download thread finished within the counted frames, the downloaded bundle's.
    const size_t bundleAt = log.find("Bundle: ");
    const size_t countAt = log.find("Boot: the log callback counted");
    expected.push_back(std::string("Boot: the log callback counted ") + (bundleAt < countAt ? "12" : "11") +
                       " entries in 20 frames");
    EXPECT_EQ(LinesStartingWith(log, "Boot: "), expected) << log;
    // The boot scene downloads the bundle the build packs into Raw/ by file URL.
    EXPECT_EQ(LinesStartingWith(log, "Bundle: "), Lines{"Bundle: Hello from the downloaded bundle (198 bytes)"}) << log;
    // The tagged player cloned three times, one clone destroyed.
    const Lines clones = {
        "Clones: 4 tagged, 3 of them clones",
        "Clones: 3 tagged after destroying one",
        "Clones: the destroyed clone equals null: True, reference still held: True",
    };
    EXPECT_EQ(LinesStartingWith(log, "Clones: "), clones) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    for (int frame : {10, 20, 30})
        ExpectScreenshot(output / FramebufferLayer::FrameFileName(frame), 480, 320);
    EXPECT_FALSE(fs::exists(output / FramebufferLayer::FrameFileName(31)));
}

namespace
{
// A pixel of a screenshot (rows from the bottom) within a few steps of its colour (the doubled grey tint of a GUI
// texture rounds a few steps up).
void ExpectPixel(const Image& frame, int x, int y, int r, int g, int b, const char* what)
{
    const int channels = frame.GetRowBytes() / frame.GetWidth();
    const UInt8* pixel = frame.GetRowPtr(y) + x * channels;
    EXPECT_TRUE(std::abs(pixel[0] - r) <= 6 && std::abs(pixel[1] - g) <= 6 && std::abs(pixel[2] - b) <= 6)
        << what << " at (" << x << ", " << y << "): " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
}

// On 480 x 320 the panel covers x 24 to 119 and y 32 to 95 from the bottom, its 4-pixel corners in their own colours
// at any size; the title's letters lie around (240, 288), the sky above and below them.
void ExpectTitleAndPanel(const Image& frame)
{
    ASSERT_EQ(frame.GetWidth(), 480);
    ASSERT_EQ(frame.GetHeight(), 320);
    ExpectPixel(frame, 24, 95, 220, 40, 40, "top left corner");
    ExpectPixel(frame, 27, 92, 220, 40, 40, "top left corner");
    ExpectPixel(frame, 28, 95, 110, 110, 120, "top edge");
    ExpectPixel(frame, 119, 95, 40, 200, 40, "top right corner");
    ExpectPixel(frame, 24, 32, 40, 80, 220, "bottom left corner");
    ExpectPixel(frame, 119, 32, 230, 200, 40, "bottom right corner");
    ExpectPixel(frame, 70, 64, 235, 235, 225, "middle");
    const int channels = frame.GetRowBytes() / frame.GetWidth();
    int letters = 0, stray = 0;
    for (int y = 264; y < 310; ++y)
        for (int x = 150; x < 330; ++x)
        {
            const UInt8* pixel = frame.GetRowPtr(y) + x * channels;
            if (std::min({pixel[0], pixel[1], pixel[2]}) > 180)
                (y >= 280 && y < 298 && x >= 190 && x < 290 ? letters : stray)++;
        }
    EXPECT_GT(letters, 60);
    EXPECT_EQ(stray, 0);
}

// A pixel (rows from the top) in a shade of the colour: each channel the colour's times one brightness, within 3%
// of full scale, the brightness from the strongest channel.
void ExpectShadeOf(const Image& frame, int x, int y, float r, float g, float b, const char* what)
{
    const int channels = frame.GetRowBytes() / frame.GetWidth();
    const UInt8* pixel = frame.GetRowPtr(frame.GetHeight() - 1 - y) + x * channels;
    const float colour[3] = {r, g, b};
    const int strongest = int(std::max_element(colour, colour + 3) - colour);
    const float brightness = pixel[strongest] / (255.0f * colour[strongest]);
    bool shade = brightness > 0.2f;
    for (int c = 0; c < 3; ++c)
        shade = shade && std::abs(pixel[c] - 255.0f * colour[c] * brightness) <= 8.0f;
    EXPECT_TRUE(shade) << what << " at (" << x << ", " << y << "): " << int(pixel[0]) << " " << int(pixel[1]) << " "
                       << int(pixel[2]);
}

// Compares a screenshot with a committed reference within 2 per channel (see CompareWithReferenceImage).
void ExpectFrameMatchesReference(const Image& frame, const std::string& name, const std::string& testName)
{
    const fs::path reference = fs::path(VEZUD_PROBE_CONTENT) / (name + ".png");
    EXPECT_EQ(CompareWithReferenceImage(frame, reference.string(), 2,
                                        "VEZUD_WRITE_REFERENCE_IMAGES=1 build/Classes/player_tests "
                                        "--gtest_filter=PlayerProgram." +
                                            testName),
              "");
}
} // namespace

// The boot scene's fifth frame, headless at a fixed step and seed, matches its committed reference within 2 per
// channel: the lit cube, ball and ground under fog before the sky of the camera script's colour, a script's striped
// quad, the script's overlay and the GUI layer's title and panel over them. A mismatch leaves the difference image
// beside the frame.
TEST(PlayerProgram, BootFrameMatchesItsReference)
{
    const TemporaryFolder temporary("vezud-program-boot-frame");
    const fs::path folder = temporary.Path();
    const fs::path output = folder / "out";
    ProgramRun run =
        RunPlayer(folder, "--headless --frames 5 --timestep 0.02 --seed 1 --screenshots 5 --data '" VEZUD_BUILD_DATA
                          "' --output " +
                              Quoted(output));
    ASSERT_EQ(run.status, 0) << run.output;
    // The camera's script stood the player at the middle of the screen, 10 units away.
    const std::string log = ReadText(output / "player.log");
    EXPECT_EQ(LinesStartingWith(log, "Camera: "), (Lines{"Camera: field of view 50, Player at 0.00 1.00 0.00"})) << log;
    Image frame;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage((output / FramebufferLayer::FrameFileName(5)).string(), frame, error)) << error;
    // The script's overlay in the upper right corner: the checker's red first row and a blue cell, texels as
    // they are; beside it the sky. Rows count from the top here, the image's from the bottom.
    const int bytesPerPixel = frame.GetRowBytes() / frame.GetWidth();
    const auto pixel = [&](int x, int y)
    {
        const UInt8* p = frame.GetRowPtr(frame.GetHeight() - 1 - y) + x * bytesPerPixel;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(350, 33), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(350, 40), (std::vector<int>{0, 60, 206}));
    EXPECT_NE(pixel(340, 40), (std::vector<int>{0, 60, 206}));
    // The sky in the upper left: the background colour the camera's script gave it, (0.24, 0.36, 0.56), as the
    // 16-bit back buffer keeps it (7, 23, 17 of 31, 63, 31).
    EXPECT_EQ(pixel(20, 20), (std::vector<int>{57, 93, 140}));
    // The quad a script built right of the cube, in its material's colour (0.2, 0.75, 0.85) over the white and grey
    // stripes it scrolls, brighter on white; right of it the green ground.
    ExpectShadeOf(frame, 390, 170, 0.2f, 0.75f, 0.85f, "quad, white stripe");
    ExpectShadeOf(frame, 407, 190, 0.2f, 0.75f, 0.85f, "quad, grey stripe");
    ExpectShadeOf(frame, 424, 210, 0.2f, 0.75f, 0.85f, "quad, white stripe");
    EXPECT_GT(pixel(390, 170)[2], pixel(407, 190)[2] + 40);
    EXPECT_GT(pixel(460, 190)[1], pixel(460, 190)[2]);
    ExpectTitleAndPanel(frame);
    ExpectFrameMatchesReference(frame, "boot-frame", "BootFrameMatchesItsReference");
}

namespace
{
// Pixels of a rectangle (view coordinates, origin top-left) that stand out from its most common colour: the
// glyphs of a text over a plain field.
int StandOutPixels(const Image& frame, int x0, int y0, int x1, int y1)
{
    const int channels = frame.GetRowBytes() / frame.GetWidth();
    const auto at = [&](int x, int y) { return frame.GetRowPtr(frame.GetHeight() - 1 - y) + x * channels; };
    std::map<std::vector<int>, int> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++counts[{at(x, y)[0], at(x, y)[1], at(x, y)[2]}];
    std::vector<int> background;
    int most = 0;
    for (const auto& entry : counts)
        if (entry.second > most)
        {
            most = entry.second;
            background = entry.first;
        }
    int standing = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const UInt8* p = at(x, y);
            if (std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]) > 90)
                ++standing;
        }
    return standing;
}

// Pixels of a rectangle that differ between two frames.
int ChangedPixels(const Image& a, const Image& b, int x0, int y0, int x1, int y1)
{
    const int channels = a.GetRowBytes() / a.GetWidth();
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const UInt8* p = a.GetRowPtr(a.GetHeight() - 1 - y) + x * channels;
            const UInt8* q = b.GetRowPtr(b.GetHeight() - 1 - y) + x * channels;
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30)
                ++changed;
        }
    return changed;
}
} // namespace

// The boot scene's GUI demo under scripted input: a touch on the text field opens the keyboard, typed text and the
// return key close it, and the field then shows the text; dragging the slider's thumb moves it and its label.
TEST(PlayerProgram, BootGUIDemoTakesTypedTextAndASliderDrag)
{
    const TemporaryFolder temporary("vezud-program-gui-fields");
    const fs::path folder = temporary.Path();
    const fs::path output = folder / "out";
    // The text field at 140,60 150x26; the slider at 140,124 110x16 with its thumb at value 2.
    WriteText(folder / "play.txt", R"(5 touch began 0 215 73
6 touch ended 0 215 73
8 text "Vezud 42"
9 key enter down
9 key enter up
13 touch began 0 166 132
14 touch moved 0 190 132
15 touch moved 0 220 132
16 touch ended 0 220 132
)");
    ProgramRun run =
        RunPlayer(folder, "--headless --frames 20 --timestep 0.02 --seed 1 --screenshots 4 --data '" VEZUD_BUILD_DATA
                          "' --input " +
                              Quoted(folder / "play.txt") + " --output " + Quoted(output));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(output / "player.log");
    EXPECT_EQ(LinesStartingWith(log, "GUIDemo: typed"), Lines{"GUIDemo: typed Vezud 42"}) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    Image before, typed, dragged;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage((output / FramebufferLayer::FrameFileName(4)).string(), before, error)) << error;
    ASSERT_TRUE(LoadPNGFileToImage((output / FramebufferLayer::FrameFileName(12)).string(), typed, error)) << error;
    ASSERT_TRUE(LoadPNGFileToImage((output / FramebufferLayer::FrameFileName(20)).string(), dragged, error)) << error;
    ASSERT_EQ(before.GetWidth(), 480);
    ASSERT_EQ(typed.GetWidth(), 480);
    ASSERT_EQ(dragged.GetWidth(), 480);
    // Inside the field's content rectangle: no glyphs before the typing, the typed text after it.
    EXPECT_EQ(StandOutPixels(before, 144, 64, 286, 82), 0);
    EXPECT_GT(StandOutPixels(typed, 144, 64, 286, 82), 40);
    ExpectFrameMatchesReference(typed, "gui-fields-typed-frame", "BootGUIDemoTakesTypedTextAndASliderDrag");
    // The drag moved the thumb along the trough and changed the label's number.
    EXPECT_GT(ChangedPixels(typed, dragged, 140, 124, 250, 140), 20);
    EXPECT_GT(ChangedPixels(typed, dragged, 256, 120, 342, 142), 10);
}

// The Sandbox at its 40th frame: the sparks rising from their emitter, the comet's trail ring, the two-bone bar bent
// at its middle and the row of tiles its script joined into one mesh, the same at a fixed step every run.
TEST(PlayerProgram, SandboxEffectsFrameMatchesItsReference)
{
    const TemporaryFolder temporary("vezud-program-sandbox-frame");
    const fs::path folder = temporary.Path();
    const fs::path output = folder / "out";
    ProgramRun run = RunPlayer(folder, "--headless --frames 40 --timestep 0.02 --seed 1 --screenshots 40 "
                                       "--level Sandbox --data '" VEZUD_BUILD_DATA "' --output " +
                                           Quoted(output));
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path shot = output / FramebufferLayer::FrameFileName(40);
    Image frame;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage(shot.string(), frame, error)) << error;
    ExpectFrameMatchesReference(frame, "sandbox-effects-frame", "SandboxEffectsFrameMatchesItsReference");
}

// "--level" loads a build level by name once the boot scene runs; a name outside the build is logged and the
// boot scene plays on.
TEST(PlayerProgram, LevelFlagLoadsTheSandbox)
{
    const TemporaryFolder temporary("vezud-program-level");
    const fs::path folder = temporary.Path();
    ProgramRun run = RunPlayer(
        folder, "--headless --frames 10 --timestep 0.02 --level Sandbox --data '" VEZUD_BUILD_DATA "' --output " +
                    Quoted(folder / "sandbox"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(folder / "sandbox" / "player.log");
    const Lines sandbox = {
        "Sandbox: running in level 3 (Sandbox)",
        "Sandbox: clip Bob is 2 s long, wrap mode 2",
        "Sandbox: clip Spin is 1.5 s long, wrap mode 1",
        "Sandbox: clip Pulse is 1 s long, wrap mode 2",
    };
    EXPECT_EQ(LinesStartingWith(log, "Sandbox: "), sandbox) << log;
    EXPECT_EQ(LinesStartingWith(log, "Combine: "),
              (Lines{"Combine: 4 tiles of 4 vertices joined into 16 vertices and 8 triangles"}))
        << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    // The Sandbox's navigation settings name no mesh: the navigation has nothing to say.
    EXPECT_EQ(log.find("NavMesh"), std::string::npos) << log;

    run = RunPlayer(folder, "--headless --frames 5 --timestep 0.02 --level Nowhere --data '" VEZUD_BUILD_DATA
                            "' --output " +
                                Quoted(folder / "nowhere"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string other = ReadText(folder / "nowhere" / "player.log");
    EXPECT_NE(other.find("Level 'Nowhere' (-1) couldn't be loaded"), std::string::npos) << other;
    EXPECT_EQ(LinesStartingWith(other, "Boot: scripts running").size(), 1u) << other;
}

// The Sandbox's beacon: its animation bobs it and pulses its script's field, the script cross-fades on a timer and
// hears the pulse's events, at the same frames every run.
TEST(PlayerProgram, SandboxBeaconAnimatesAtTheSameFramesEveryRun)
{
    const TemporaryFolder temporary("vezud-program-beacon");
    const fs::path folder = temporary.Path();
    const Lines expected = {
        "Beacon: playing Bob with 3 clips",
        "Beacon: pulse starts at frame 2, pulse 1.00",
        "Beacon: cross-fade to Spin at frame 20, height 0.30, pulse 1.40",
        "Beacon: fade out Spin at frame 40, height 0.85, pulse 1.24",
        "Beacon: pulse ends at frame 52 (1), pulse 1.00",
        "Beacon: pulse starts at frame 52, pulse 1.00",
        "Beacon: cross-fade to Spin at frame 60, height 0.93, pulse 1.12",
    };
    for (int index = 0; index < 2; ++index)
    {
        const fs::path output = folder / ("run" + std::to_string(index));
        ProgramRun run = RunPlayer(
            folder, "--headless --frames 60 --timestep 0.02 --level Sandbox --data '" VEZUD_BUILD_DATA "' --output " +
                        Quoted(output));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string log = ReadText(output / "player.log");
        EXPECT_EQ(LinesStartingWith(log, "Beacon: "), expected) << log;
        EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    }
}

// The Sandbox's sound: each clip says its length, and a fixed time step writes the same WAV file every run (the
// halved hum, the ball's clicks in 3D and the level's clips).
TEST(PlayerProgram, SandboxSoundIsTheSameEveryRun)
{
    const TemporaryFolder temporary("vezud-program-sound");
    const fs::path folder = temporary.Path();
    std::string sounds[2];
    for (int index = 0; index < 2; ++index)
    {
        const fs::path output = folder / ("run" + std::to_string(index));
        ProgramRun run =
            RunPlayer(folder, "--headless --frames 40 --timestep 0.0166667 --level Sandbox --data '" VEZUD_BUILD_DATA
                              "' --output " +
                                  Quoted(output) + " --audio-out " + Quoted(output / "sound.wav"));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string log = ReadText(output / "player.log");
        const Lines clips = LinesStartingWith(log, "Sound: clip ");
        ASSERT_EQ(clips.size(), 5u) << log;
        EXPECT_EQ(clips[0], "Sound: clip Beep is 0.300 s, 44100 Hz, 1 channel(s), 13230 samples");
        for (const char* name : {"Chime is 0.8", "Whoosh is 0.", "Thud is 0.420", "BeepCompressed is 0.300"})
            EXPECT_NE(log.find(std::string("Sound: clip ") + name), std::string::npos) << name << "\n" << log;
        EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
        sounds[index] = ReadText(output / "sound.wav");
    }
    // A header and the mixed blocks of the run's time, not silent.
    EXPECT_GT(sounds[0].size(), 44u + 8u * 1024u * 20u);
    EXPECT_NE(sounds[0].find_first_not_of('\0', 100), std::string::npos);
    EXPECT_TRUE(sounds[0] == sounds[1]);
}

// The Sandbox's bodies: the ball falls onto the ramp, the pushed crate slides into the trigger volume, the paddle
// swings, the walker walks. Two runs with a fixed time step write the same bits every frame, and loading the level
// again (its main scene made anew) repeats the run exactly, the trigger line at the same frame.
TEST(PlayerProgram, SandboxBodiesRepeatBitForBit)
{
    const TemporaryFolder temporary("vezud-program-bodies");
    const fs::path folder = temporary.Path();
    std::string logs[2];
    for (int index = 0; index < 2; ++index)
    {
        const fs::path output = folder / ("run" + std::to_string(index));
        ProgramRun run = RunPlayer(
            folder, "--headless --frames 200 --timestep 0.02 --level Sandbox --data '" VEZUD_BUILD_DATA "' --output " +
                        Quoted(output));
        ASSERT_EQ(run.status, 0) << run.output;
        logs[index] = ReadText(output / "player.log");
        EXPECT_EQ(logs[index].find("Exception"), std::string::npos) << logs[index];
    }
    const Lines poses = LinesStartingWith(logs[0], "Physics: ");
    EXPECT_EQ(LinesStartingWith(logs[1], "Physics: "), poses);
    const Lines triggers = LinesStartingWith(logs[0], "Trigger: ");
    EXPECT_EQ(triggers, (Lines{"Trigger: Crate entered the trigger in frame 43",
                               "Trigger: Crate entered the trigger in frame 43"}));
    EXPECT_EQ(LinesStartingWith(logs[1], "Trigger: "), triggers);
    // The scripts hear of their collisions and of the weight's joint breaking, in both runs of the level (the
    // ball reaches the floor in the longer one).
    const Lines collisions = LinesStartingWith(logs[0], "Collision: ");
    EXPECT_EQ(collisions, (Lines{"Collision: Ball touched Ramp at 1 point(s) in frame 40",
                                 "Collision: Weight touched Floor at 1 point(s) in frame 41",
                                 "Collision: Ball touched Ramp at 1 point(s) in frame 40",
                                 "Collision: Weight touched Floor at 1 point(s) in frame 41",
                                 "Collision: Ball touched Floor at 1 point(s) in frame 92"}));
    EXPECT_EQ(LinesStartingWith(logs[1], "Collision: "), collisions);
    const Lines breaks = LinesStartingWith(logs[0], "Joint: ");
    EXPECT_EQ(breaks, (Lines{"Joint: Weight's joint broke in frame 21", "Joint: Weight's joint broke in frame 21"}));
    EXPECT_EQ(LinesStartingWith(logs[1], "Joint: "), breaks);
    // The walker lands, climbs the step and stops at the wall, in both runs of the level.
    const Lines walk = {
        "Walker: hit Floor (normal y 1.00) in frame 1",       "Walker: grounded at y 1.08 in frame 1",
        "Walker: hit WalkerStep (normal y 0.52) in frame 16", "Walker: hit WalkerWall (normal y 0.00) in frame 65",
        "Walker: stopped at x 14.62, y 1.33 in frame 66",
    };
    Lines walks = walk;
    walks.insert(walks.end(), walk.begin(), walk.end());
    EXPECT_EQ(LinesStartingWith(logs[0], "Walker: "), walks);
    EXPECT_EQ(LinesStartingWith(logs[1], "Walker: "), walks);

    // The level's first 80 frames, then the same 80 frames after loading it again.
    Lines first, again;
    for (const std::string& line : poses)
    {
        const std::string rest = line.substr(line.find(" frame "));
        const int frame = std::stoi(rest.substr(7));
        if (frame > 80)
            continue;
        (line.rfind("Physics: run 1 ", 0) == 0 ? first : again).push_back(rest);
    }
    ASSERT_EQ(first.size(), 80u);
    EXPECT_EQ(again, first);

    // Positions from the bits: the ball came down from 4 m and rests above the floor; the crate went 2 m along z.
    auto component = [](const std::string& line, const char* name, int axis)
    {
        std::istringstream fields(line.substr(line.find(name) + std::strlen(name) + 1));
        std::string hex;
        for (int i = 0; i <= axis; ++i)
            fields >> hex;
        const uint32_t bits = uint32_t(std::stoul(hex, nullptr, 16));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    EXPECT_EQ(component(first.front(), "ball", 1), 4.0f);
    EXPECT_LT(component(first.back(), "ball", 1), 3.0f);
    EXPECT_GT(component(first.back(), "ball", 1), 0.4f);
    EXPECT_GT(component(first.back(), "crate", 2) - component(first.front(), "crate", 2), 2.0f);
    EXPECT_NEAR(component(first.back(), "crate", 1), 0.5f, 0.02f);
}

// The boot scene's player walks to random goals: with a fixed time step and seed its logged poses repeat, and
// another seed gives other poses. The runs share their preferences: each counts one launch more.
TEST(PlayerProgram, FixedStepAndSeedRepeatThePlayersPoses)
{
    const TemporaryFolder temporary("vezud-program-poses");
    const fs::path folder = temporary.Path();
    Lines launches;
    auto poses = [&](const char* seed, const char* name)
    {
        const fs::path output = folder / name;
        ProgramRun run = RunPlayer(folder, std::string("--headless --frames 60 --timestep 0.02 --seed ") + seed +
                                               " --data '" VEZUD_BUILD_DATA "' --output " + Quoted(output));
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string log = ReadText(output / "player.log");
        for (const std::string& line : LinesStartingWith(log, "Launches: "))
            launches.push_back(line);
        return LinesStartingWith(log, "Pose: ");
    };
    const Lines first = poses("7", "first");
    ASSERT_EQ(first.size(), 6u) << ::testing::PrintToString(first);
    EXPECT_EQ(first[0].rfind("Pose: frame 10 position ", 0), 0u) << first[0];
    EXPECT_EQ(poses("7", "second"), first);
    EXPECT_NE(poses("8", "third"), first);
    EXPECT_EQ(launches, (Lines{"Launches: 1", "Launches: 2", "Launches: 3"}));
}

// The player in a real SDL2 window under a virtual X server (its number from the process ID, so that runs side by
// side rarely race for one).
TEST(PlayerProgram, RealWindowUnderXvfb)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const TemporaryFolder temporary("vezud-program-window");
    const fs::path folder = temporary.Path();
    const fs::path output = folder / "out";
    ProgramRun run =
        RunCommand("xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) + " " +
                       PlayerCommand(folder, "--frames 8 --screenshots 4 --data '" VEZUD_BUILD_DATA "' --output " +
                                                 Quoted(output)),
                   folder);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("running headless"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Boot: sequence started"), std::string::npos) << run.output;
    ExpectScreenshot(output / FramebufferLayer::FrameFileName(4), 480, 320);
    ExpectScreenshot(output / FramebufferLayer::FrameFileName(8), 480, 320);
}

namespace
{
// Builds the probe scene's data folder in the test folder: the engine's and the probe's assemblies in its
// Managed folder, then the data builder on the test content.
fs::path BuildProbeData(const fs::path& folder)
{
    const fs::path data = folder / "Data";
    fs::create_directories(data / "Managed");
    for (const char* assembly : {VEZUD_ENGINE_ASSEMBLY, VEZUD_PROBE_ASSEMBLY})
        fs::copy_file(assembly, data / "Managed" / fs::path(assembly).filename());
    ProgramRun build = RunCommand(
        std::string("'") + VEZUD_DATABUILDER_EXECUTABLE + "' '" VEZUD_PROBE_CONTENT "' " + Quoted(data), folder);
    EXPECT_EQ(build.status, 0) << build.output;
    return data;
}
// The GUI probe's data folder: the same assemblies, the engine's built-in resources (the GUI's shaders) and the
// GUI test content.
fs::path BuildGUIProbeData(const fs::path& folder)
{
    const fs::path data = folder / "Data";
    fs::create_directories(data / "Managed");
    for (const char* assembly : {VEZUD_ENGINE_ASSEMBLY, VEZUD_PROBE_ASSEMBLY})
        fs::copy_file(assembly, data / "Managed" / fs::path(assembly).filename());
    fs::copy_file(fs::path(VEZUD_BUILD_DATA) / "vezud default resources", data / "vezud default resources");
    ProgramRun build = RunCommand(
        std::string("'") + VEZUD_DATABUILDER_EXECUTABLE + "' '" VEZUD_GUI_PROBE_CONTENT "' " + Quoted(data), folder);
    EXPECT_EQ(build.status, 0) << build.output;
    return data;
}

int CountOf(const std::string& text, const std::string& fragment)
{
    int count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}
} // namespace

// A script's OnGUI draws a style made in code inside a clip region: the block lands at the region's place plus
// its own on the screen. Leaving through ExitGUI with the region pushed ends the pass quietly; another exception
// is logged once, with its stack trace.
TEST(PlayerProgram, GUIScriptDrawsInsideItsClipRegion)
{
    const TemporaryFolder temporary("vezud-program-gui");
    const fs::path folder = temporary.Path();
    const fs::path data = BuildGUIProbeData(folder);
    const fs::path output = folder / "out";
    ProgramRun run = RunPlayer(folder, "--headless --frames 8 --timestep 0.02 --screenshots 4 --data " + Quoted(data) +
                                           " --output " + Quoted(output));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "InvalidOperationException: GUI probe failure at repaint 5"), 1) << run.output;
    EXPECT_NE(run.output.find("GUIFrameProbe.OnGUI"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("GUIClip"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ExitGUIException"), std::string::npos) << run.output;
    for (int frameNumber : {4, 8})
    {
        SCOPED_TRACE(frameNumber);
        Image frame;
        std::string error;
        ASSERT_TRUE(LoadPNGFileToImage((output / FramebufferLayer::FrameFileName(frameNumber)).string(), frame, error))
            << error;
        const int bytesPerPixel = frame.GetRowBytes() / frame.GetWidth();
        const auto near = [&](int x, int y, std::vector<int> expected)
        {
            const UInt8* p = frame.GetRowPtr(frame.GetHeight() - 1 - y) + x * bytesPerPixel;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - expected[c]) > 2)
                    return testing::AssertionFailure()
                           << "(" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
            return testing::AssertionSuccess();
        };
        const std::vector<int> block = {255, 128, 0};
        const std::vector<int> clear = {0, 0, 64};
        EXPECT_TRUE(near(121, 61, block));
        EXPECT_TRUE(near(158, 88, block));
        EXPECT_TRUE(near(118, 75, clear));
        EXPECT_TRUE(near(162, 75, clear));
        EXPECT_TRUE(near(140, 58, clear));
        EXPECT_TRUE(near(140, 92, clear));
    }
}

// Scripted input as a script sees it, frame by frame: touches with their phases, taps and positions (origin at
// the bottom left), the mouse emulated from them, the frame's last tilt sample, the on-screen keyboard's text and done
// key, typed text once the keyboard is gone, the device's orientation, and focus pausing and resuming.
TEST(PlayerProgram, ScriptedInputAsScriptsSeeIt)
{
    const TemporaryFolder temporary("vezud-program-input");
    const fs::path folder = temporary.Path();
    const fs::path data = BuildProbeData(folder);
    WriteText(folder / "play.txt", R"(# frame kind values
2 touch began 0 100 80
3 touch moved 0 110 90
5 touch ended 0 110 90
6 touch began 0 112 92
6 touch ended 0 112 92
8 tilt 0.1 0.2 -0.9
8 tilt 0.25 -0.5 -0.75
10 text "Jo\"e"
11 key backspace down
11 key backspace up
12 key enter down
12 key enter up
13 text "hi"
14 touch began 1 200 100
14 touch began 2 220 140
15 touch ended 1 200 100
15 touch ended 2 220 140
16 orientation 3
18 focus 0
20 focus 1
)");
    ProgramRun run = RunPlayer(folder, "--headless --frames 24 --timestep 0.02 --data " + Quoted(data) + " --input " +
                                           Quoted(folder / "play.txt"));
    ASSERT_EQ(run.status, 0) << run.output;
    // Each line: the script's own frame count, what it read; "held+down" is a key-down edge, "up+released" a
    // key-up edge. The paused frames run no Update, so the script's count stops at 18 while paused.
    const std::string untilted = "; tilt 0,0,0; keyboard '' active; device 1";
    const std::string tilted = "; tilt 0.25,-0.5,-0.75";
    const std::string done = tilted + "; keyboard 'Jo\"' done";
    const std::string idle = "; mouse 210,360 323 up 324 up" + done;
    const Lines expected = {
        "Probe 0: touches 0; mouse 0,0 323 up 324 up" + untilted,
        "Probe 1: touches 0; mouse 0,0 323 up 324 up" + untilted,
        "Probe 2: touches 1 [0 Began taps 1 at 100,400 moved 0,0]; mouse 100,400 323 held+down 324 up" + untilted,
        "Probe 3: touches 1 [0 Moved taps 1 at 110,390 moved 10,-10]; mouse 110,390 323 held 324 up" + untilted,
        "Probe 4: touches 1 [0 Stationary taps 1 at 110,390 moved 0,0]; mouse 110,390 323 held 324 up" + untilted,
        "Probe 5: touches 1 [0 Ended taps 1 at 110,390 moved 0,0]; mouse 110,390 323 up+released 324 up" + untilted,
        // Began and ended before one frame: seen as began, then as ended; close to the last tap, so a second tap.
        "Probe 6: touches 1 [0 Began taps 2 at 112,388 moved 0,0]; mouse 112,388 323 held+down 324 up" + untilted,
        "Probe 7: touches 1 [0 Ended taps 2 at 112,388 moved 0,0]; mouse 112,388 323 up+released 324 up" + untilted,
        "Probe 8: touches 0; mouse 112,388 323 up 324 up" + tilted + "; keyboard '' active; device 1",
        "Probe 9: touches 0; mouse 112,388 323 up 324 up" + tilted + "; keyboard '' active; device 1",
        "Probe 10: touches 0; mouse 112,388 323 up 324 up" + tilted + "; keyboard 'Jo\"e' active; device 1",
        "Probe 11: touches 0; mouse 112,388 323 up 324 up" + tilted + "; keyboard 'Jo\"' active; device 1",
        "Probe 12: touches 0; mouse 112,388 323 up 324 up" + done + "; device 1",
        // With the keyboard gone, text reaches the input string.
        "Probe 13: touches 0; mouse 112,388 323 up 324 up" + done + "; typed 'hi'; device 1",
        // Two fingers: the mouse at their midpoint, buttons 0 and 1.
        "Probe 14: touches 2 [0 Began taps 1 at 200,380 moved 0,0] [1 Began taps 1 at 220,340 moved 0,0]; mouse "
        "210,360 323 held+down "
        "324 held+down" +
            done + "; device 1",
        "Probe 15: touches 2 [0 Ended taps 1 at 200,380 moved 0,0] [1 Ended taps 1 at 220,340 moved 0,0]; mouse "
        "210,360 323 "
        "up+released 324 up+released" +
            done + "; device 1",
        "Probe 16: touches 0" + idle + "; device 3",
        "Probe 17: touches 0" + idle + "; device 3",
        "Probe 18: OnApplicationPause True",
        "Probe 18: OnApplicationPause False",
        "Probe 18: touches 0" + idle + "; device 3",
        "Probe 19: touches 0" + idle + "; device 3",
        "Probe 20: touches 0" + idle + "; device 3",
        "Probe 21: touches 0" + idle + "; device 3",
    };
    EXPECT_EQ(LinesStartingWith(run.output, "Probe "), expected) << run.output;
}

// A malformed scripted-input line stops the player before its first frame, naming the file and line.
TEST(PlayerProgram, MalformedScriptedInputStopsBeforeTheFirstFrame)
{
    const TemporaryFolder temporary("vezud-program-malformed");
    const fs::path folder = temporary.Path();
    WriteText(folder / "play.txt", "0 touch began 0 10 10\n# a comment\n3 touch moved 1 20 20\n");
    ProgramRun run =
        RunPlayer(folder, "--headless --frames 5 --data '" VEZUD_BUILD_DATA "' --input " + Quoted(folder / "play.txt"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("play.txt:3: finger 1 is not down"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("-> applicationDidFinishLaunching()"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Boot: "), std::string::npos) << run.output;
}

namespace
{
// A pixel of a screenshot, rows from the top, within 2 of a fill.
testing::AssertionResult PixelNear(const Image& frame, int x, int y, const std::vector<int>& fill)
{
    const int bytesPerPixel = frame.GetRowBytes() / frame.GetWidth();
    const UInt8* p = frame.GetRowPtr(frame.GetHeight() - 1 - y) + x * bytesPerPixel;
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - fill[c]) > 2)
            return testing::AssertionFailure()
                   << "(" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << ", not "
                   << fill[0] << " " << fill[1] << " " << fill[2];
    return testing::AssertionSuccess();
}
} // namespace

// The boot scene's GUI controls under a finger: the Start button held shows its active image and idle its normal
// one, its release inside presses it once; a tap on the toolbar's second cell selects it. The last frame matches its
// reference within 2 per channel.
TEST(PlayerProgram, GUIDemoControlsFollowAFinger)
{
    const TemporaryFolder temporary("vezud-program-gui-demo");
    const fs::path folder = temporary.Path();
    const fs::path output = folder / "out";
    WriteText(folder / "play.txt", R"(# the Start button held from frame 3 to 7, then a tap on the toolbar's second cell
3 touch began 0 32 117
7 touch ended 0 32 117
10 touch began 0 64 193
10 touch ended 0 64 193
)");
    ProgramRun run =
        RunPlayer(folder, "--headless --frames 16 --timestep 0.02 --seed 1 --screenshots 1 --data '" VEZUD_BUILD_DATA
                          "' --output " +
                              Quoted(output) + " --input " + Quoted(folder / "play.txt"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string log = ReadText(output / "player.log");
    EXPECT_EQ(LinesStartingWith(log, "GUIDemo: "), (Lines{"GUIDemo: pressed Start", "GUIDemo: toolbar B"})) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    // The fills of "button.png", "button active.png" and "button on.png" (colours the 16-bit back buffer keeps),
    // inside the Start button's left edge and in the toolbar's first two cells, clear of their text. The held
    // frames' screenshots come three after the input's frame numbers.
    const std::vector<int> normal = {99, 105, 132}, active = {231, 138, 41}, on = {57, 150, 74};
    Image idle, held, tapped;
    std::string error;
    for (auto [frame, number] : {std::pair<Image*, int>{&idle, 4}, {&held, 8}, {&tapped, 16}})
        ASSERT_TRUE(LoadPNGFileToImage((output / FramebufferLayer::FrameFileName(number)).string(), *frame, error))
            << error;
    EXPECT_TRUE(PixelNear(idle, 8, 108, normal));
    EXPECT_TRUE(PixelNear(held, 8, 108, active));
    EXPECT_TRUE(PixelNear(idle, 8, 184, on));
    EXPECT_TRUE(PixelNear(idle, 49, 184, normal));
    EXPECT_TRUE(PixelNear(tapped, 8, 184, normal));
    EXPECT_TRUE(PixelNear(tapped, 49, 184, on));
    ExpectFrameMatchesReference(tapped, "gui-demo-frame", "GUIDemoControlsFollowAFinger");
}

// The boot scene's laid-out GUI under a scripted finger: a drag on the window's title moves the whole window by the
// drag, and a drag of the scroll view's thumb brings later lines into the view, drawn only inside it.
TEST(PlayerProgram, GUIDemoWindowAndScrollViewFollowDrags)
{
    const TemporaryFolder temporary("vezud-program-gui-layout");
    const fs::path folder = temporary.Path();
    const fs::path output = folder / "out";
    WriteText(folder / "play.txt",
              R"(# a tap focuses the window; its title dragged by (40, 12), then the scroll view's thumb down by 30
8 touch began 0 160 290
9 touch ended 0 160 290
18 touch began 0 215 206
19 touch moved 0 225 209
20 touch moved 0 235 212
21 touch moved 0 245 215
22 touch moved 0 255 218
23 touch ended 0 255 218
41 touch began 0 469 245
42 touch moved 0 469 255
43 touch moved 0 469 265
44 touch moved 0 469 275
45 touch ended 0 469 275
)");
    ProgramRun run = RunPlayer(
        folder, "--headless --frames 56 --timestep 0.02 --screenshots 8 --data '" VEZUD_BUILD_DATA "' --input " +
                    Quoted(folder / "play.txt") + " --output " + Quoted(output));
    ASSERT_EQ(run.status, 0) << run.output;
    const Lines scrolled = LinesStartingWith(ReadText(output / "player.log"), "GUIDemo scroll view: first line ");
    ASSERT_GE(scrolled.size(), 2u) << run.output;
    EXPECT_EQ(scrolled.front(), "GUIDemo scroll view: first line 1");
    EXPECT_GT(std::stoi(scrolled.back().substr(std::string("GUIDemo scroll view: first line ").size())), 3);

    std::map<int, Image> frames;
    for (int frameNumber : {16, 32, 40, 56})
    {
        std::string error;
        ASSERT_TRUE(LoadPNGFileToImage((output / FramebufferLayer::FrameFileName(frameNumber)).string(),
                                       frames[frameNumber], error))
            << error;
    }
    // Rows count from the top here, the image's from the bottom.
    const auto pixel = [&](int frameNumber, int x, int y)
    {
        const Image& frame = frames[frameNumber];
        const UInt8* p = frame.GetRowPtr(frame.GetHeight() - 1 - y) + x * (frame.GetRowBytes() / frame.GetWidth());
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const auto near = [](const std::vector<int>& a, const std::vector<int>& b)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > 2)
                return false;
        return true;
    };
    // The focused window's frame, its title bar and its body below the button, at the old place before and the new
    // place after; the old place shows the scene again.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{146, 290}, {175, 292}, {150, 205}, {280, 204}, {143, 250}})
    {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_TRUE(near(pixel(16, x, y), pixel(32, x + 40, y + 12)));
        EXPECT_FALSE(near(pixel(16, x, y), pixel(32, x, y)));
    }
    // The scrolled lines change the view and nothing around it (above it the scrolling quad moves).
    int changedInside = 0, changedOutside = 0;
    for (int y = 226; y < 320; ++y)
        for (int x = 330; x < 460; ++x)
        {
            const bool inside = x >= 340 && y >= 228 && y < 316;
            if (!near(pixel(40, x, y), pixel(56, x, y)))
                (inside ? changedInside : changedOutside)++;
        }
    EXPECT_GT(changedInside, 200);
    EXPECT_EQ(changedOutside, 0);
}
