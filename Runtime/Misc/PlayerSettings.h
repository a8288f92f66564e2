#pragma once

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// The aspect ratios the player supports, by kind: 0 others, 1 4:3, 2 5:4, 3 16:10, 4 16:9.
struct AspectRatios
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(AspectRatios)
    bool ratios[5] = {true, true, true, true, true};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratios[1], "4:3");
        transfer.Transfer(ratios[2], "5:4");
        transfer.Transfer(ratios[3], "16:10");
        transfer.Transfer(ratios[4], "16:9");
        transfer.Transfer(ratios[0], "Others");
        transfer.Align();
    }
};

// The project's player options, read from the main data; only runInBackground changes at run time.
class PlayerSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager, 129, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass() {}

    // The rendering path to 0..2, the colour space to 0..1.
    void CheckConsistency() override;
    // Orientation 0..3; anything else logs and answers false.
    bool GetAutorotationAllowed(int orientation) const;
    // The colour space, gamma where the device has no linear support.
    int GetActiveColorSpace() const { return s_LinearColorSpaceSupported ? m_ActiveColorSpace : 0; }
    static bool s_LinearColorSpaceSupported;

    bool AndroidProfiler = false;
    int defaultScreenOrientation = 0;
    int targetDevice = 2;
    int targetPlatform = 1;
    int targetResolution = 0;
    int accelerometerFrequency = 60;
    std::string companyName;
    std::string productName;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    int defaultScreenWidthWeb = 960;
    int defaultScreenHeightWeb = 600;
    int m_RenderingPath = 1;
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    int iosShowActivityIndicatorOnLoading = -1;
    int androidShowActivityIndicatorOnLoading = -1;
    int displayResolutionDialog = 1;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = false;
    bool use24BitDepthBuffer = false;
    bool defaultIsFullScreen = false;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool usePlayerLog = true;
    bool xboxSkinOnGPU = true;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableSpeech = false;
    int wiiHio2Usage = -1;
    int wiiLoadingScreenRectPlacement = 0;
    ColorRGBAf wiiLoadingScreenBackground{1.0f, 1.0f, 1.0f, 1.0f};
    int wiiLoadingScreenPeriod = 1000;
    std::string wiiLoadingScreenFileName;
    Rectf wiiLoadingScreenRect;
    AspectRatios m_SupportedAspectRatios;

    // Run-time only.
    std::string absoluteURL;
    std::string srcValue;
};

PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();
// The colour space the graphics device starts in: the player settings' choice, gamma where they are not loaded.
int GetPlayerStartupColorSpace();
