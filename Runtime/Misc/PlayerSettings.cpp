/*
 * Implements the PlayerSettings global manager. It registers old field names so older data still
 * loads, and serialises every field in a fixed order, padding the stream after runs of bool and
 * string fields. After loading, CheckConsistency clamps the rendering path and colour space and
 * passes the iPod music flag to the audio manager. The free functions fetch the manager from its
 * manager context slot: GetPlayerStartupColorSpace handles the case where it is not loaded, and
 * GetPlayerSettings does not.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

// While this stays false, GetActiveColorSpace reports gamma whatever the stored choice is.
bool PlayerSettings::s_LinearColorSpaceSupported = false;

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

void PlayerSettings::InitializeClass()
{
    // Data saved under the old names still loads into the current fields.
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // None of the fields below reference other objects, so a remap pass stops after the base
    // class.
    if (transfer.IsRemapPPtrTransfer())
        return;
    TRANSFER(AndroidProfiler);
    transfer.Align();
    TRANSFER(defaultScreenOrientation);
    TRANSFER(targetDevice);
    TRANSFER(targetPlatform);
    TRANSFER(targetResolution);
    TRANSFER(accelerometerFrequency);
    TRANSFER(companyName);
    transfer.Align();
    TRANSFER(productName);
    transfer.Align();
    TRANSFER(defaultScreenWidth);
    TRANSFER(defaultScreenHeight);
    TRANSFER(defaultScreenWidthWeb);
    TRANSFER(defaultScreenHeightWeb);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_ActiveColorSpace);
    TRANSFER(m_MTRendering);
    transfer.Align();
    TRANSFER(iosShowActivityIndicatorOnLoading);
    TRANSFER(androidShowActivityIndicatorOnLoading);
    TRANSFER(displayResolutionDialog);
    TRANSFER(allowedAutorotateToPortrait);
    TRANSFER(allowedAutorotateToPortraitUpsideDown);
    TRANSFER(allowedAutorotateToLandscapeRight);
    TRANSFER(allowedAutorotateToLandscapeLeft);
    TRANSFER(useOSAutorotation);
    TRANSFER(use32BitDisplayBuffer);
    TRANSFER(use24BitDepthBuffer);
    transfer.Align();
    TRANSFER(defaultIsFullScreen);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    // The serialised name is given explicitly, so it differs from the member name, and renaming
    // the member leaves stored data unaffected.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    TRANSFER(usePlayerLog);
    TRANSFER(xboxSkinOnGPU);
    TRANSFER(xboxEnableAvatar);
    TRANSFER(xboxEnableKinect);
    TRANSFER(xboxEnableKinectAutoTracking);
    TRANSFER(xboxEnableSpeech);
    transfer.Align();
    TRANSFER(wiiHio2Usage);
    TRANSFER(wiiLoadingScreenRectPlacement);
    TRANSFER(wiiLoadingScreenBackground);
    TRANSFER(wiiLoadingScreenPeriod);
    TRANSFER(wiiLoadingScreenFileName);
    transfer.Align();
    TRANSFER(wiiLoadingScreenRect);
    TRANSFER(m_SupportedAspectRatios);
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)
IMPLEMENT_OBJECT_CLASS(PlayerSettings)

void PlayerSettings::CheckConsistency()
{
    // Out-of-range loaded values are pulled to the nearest end; for example, a rendering path of 5
    // becomes 2 and a colour space of -1 becomes 0.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
    // The audio category follows this setting; the audio manager reads the settings after these.
    AudioManager::SetOverrideIPodMusic(overrideIPodMusic);
}

bool PlayerSettings::GetAutorotationAllowed(int orientation) const
{
    // The case numbers follow the order in which the four autorotation flags are declared and
    // serialised.
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

PlayerSettings* GetPlayerSettingsPtr()
{
    // This is null while the settings are not loaded in the manager context.
    return static_cast<PlayerSettings*>(ManagerAtIndex(ManagerContext::kPlayerSettings));
}

int GetPlayerStartupColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Gamma is used before the settings exist; after that, GetActiveColorSpace also gives 0 on
    // devices without linear support.
    return settings != nullptr ? settings->GetActiveColorSpace() : kGammaColorSpace;
}

PlayerSettings& GetPlayerSettings()
{
    // There is no null check here, so callers need the settings to be loaded.
    return *GetPlayerSettingsPtr();
}
