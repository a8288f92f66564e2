// Audio clips as scripts make and read them.

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
TEST(AudioClipBindings, AScriptClipIsReadThroughItsReaderInArraySizedChunks)
{
    AudioManager* manager = ProduceObject<AudioManager>();
    manager->ResetToDefaults();
    // Keeps whatever manager held the audio slot so it can go back into that slot before this one
    // is destroyed.
    GameManager* previous = ManagerAtIndex(ManagerContext::kAudioManager);
    ManagerContext::Instance().SetManager(ManagerContext::kAudioManager, manager);
    manager->OnAfterLoad(0);
    ASSERT_NE(manager->GetScriptingSampleBuffers(), nullptr);
    // The probe answers with an empty string when every check in it passes, so any other text is
    // its failure message.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AudioClipProbe", "ScriptClip"), "");
    ManagerContext::Instance().SetManager(ManagerContext::kAudioManager, previous);
    Object::DestroyLocked(manager);
}
} // namespace
