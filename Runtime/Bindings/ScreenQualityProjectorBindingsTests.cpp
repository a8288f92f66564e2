// Scripts reading the screen, setting the anisotropic filtering mode and sizing a projector.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

// The size is set once and read under two device profiles. The expected strings differ only in
// their third field, so switching the profile changes that value alone.
TEST(ScreenBindings, SizeDensityAndOrientationComeFromTheScreenManager)
{
    ScreenManager::Create();
    ScreenManager& screen = ScreenManagerInstance();
    // The profile is saved here and restored after the loop, so later tests keep the device
    // profile they had.
    const DeviceProfile savedProfile = GetDeviceProfile();
    screen.SetWidthAndHeight(640, 960);
    const struct
    {
        DeviceProfile profile;
        const char* read;
    } cases[] = {{kDevicePhone640x960, "640 960 320 1"}, {kDeviceTablet768x1024, "640 960 130 1"}};
    for (const auto& c : cases)
    {
        SetDeviceProfile(c.profile);
        // Streaming c.profile labels a failing case with the profile that produced it.
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("ScreenProbe", "Read"), c.read) << c.profile;
    }
    SetDeviceProfile(savedProfile);

    // A script's orientation is only requested; the current one stays until the platform applies it.
    int landscapeLeft = ScreenManager::kLandscapeLeft;
    void* arguments[1] = {&landscapeLeft};
    MonoTestHost::CallTestMethod("ScreenProbe", "Turn", arguments);
    // The script's value lands in the requested orientation, while the current one stays
    // kPortrait.
    EXPECT_EQ(screen.GetRequestedOrientation(), ScreenManager::kLandscapeLeft);
    EXPECT_EQ(screen.GetScreenOrientation(), ScreenManager::kPortrait);
    // The request is reset to 0 so later tests see no pending request.
    screen.SetRequestedOrientation(0);
}

// Each mode has its own limits: mode 0 gives 1..1, mode 1 gives 1..16 and mode 2 gives 9..16. For
// each mode the probe returns the mode followed by 0, for example "1 0".
TEST(QualitySettingsBindings, AnisotropyModesSetTheLimitsAndAnUnchangedModeDoesNothing)
{
    const int savedMode = Texture::GetAnisotropicFilteringMode();
    const struct
    {
        int mode;
        int minimum, maximum;
    } cases[] = {{0, 1, 1}, {1, 1, 16}, {2, 9, 16}};
    for (const auto& c : cases)
    {
        int mode = c.mode;
        void* arguments[1] = {&mode};
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("QualityProbe", "SetAnisotropy", arguments),
                  std::to_string(c.mode) + " 0");
        int minimum = 0, maximum = 0;
        GLTextureSettings::GetAnisoLimits(minimum, maximum);
        EXPECT_EQ(minimum, c.minimum) << c.mode;
        EXPECT_EQ(maximum, c.maximum) << c.mode;
    }
    // Mode 2 again: the limits set meanwhile are left alone.
    GLTextureSettings::SetAnisoLimits(3, 5);
    int mode = 2;
    void* arguments[1] = {&mode};
    // The mode is already 2, so the 3..5 limits set just above survive this call.
    MonoTestHost::CallTestMethodForString("QualityProbe", "SetAnisotropy", arguments);
    int minimum = 0, maximum = 0;
    GLTextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 3);
    EXPECT_EQ(maximum, 5);
    // The mode is switched to another value first, so restoring the saved mode is a real change
    // and its limits are reapplied.
    Texture::SetAnisotropicFilteringMode(savedMode == 2 ? 1 : 2);
    Texture::SetAnisotropicFilteringMode(savedMode);
}

// The projector stores any size, where the emitter's minimum size clamps at 0 (ParticleEmitterBindings).
TEST(ProjectorBindings, OrthographicSizeIsStoredUnclampedAndAGoneProjectorRaises)
{
    // A projector's orthographic size of -1 is accepted and read back as -1.
    Vezud::GameObject* gameObject = CreateGameObject("Blob", "Transform", "Projector", nullptr);
    Projector* projector = gameObject->QueryComponent<Projector>();
    ASSERT_NE(projector, nullptr);
    float size = -1.0f;
    // The same wrapper and size are reused for both probe calls.
    void* arguments[2] = {GetOrCreateScriptingWrapper(projector), &size};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("ProjectorProbe", "Size", arguments), "-1");
    EXPECT_EQ(projector->GetOrthographicSize(), -1.0f);
    DestroyObjectImmediate(gameObject);
    // After the game object is destroyed, the wrapper's read raises NullReferenceException.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("ProjectorProbe", "ReadGone", arguments), "NullReferenceException");
}
