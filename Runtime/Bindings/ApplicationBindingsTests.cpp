#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Threads/AsyncOperation.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
MonoObject* CallProbe(const char* method, void* argument = nullptr)
{
    void* arguments[1] = {argument};
    return MonoTestHost::CallTestMethod("ApplicationProbe", method, arguments);
}

std::string CallProbeForString(const char* method, void* argument = nullptr)
{
    void* arguments[1] = {argument};
    return MonoTestHost::CallTestMethodForString("ApplicationProbe", method, arguments);
}

// The build settings of a three-level build whose level files are not on disk.
class ApplicationBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Build = ProduceObject<BuildSettings>();
        m_Build->levels = {"Assets/Scenes/Boot.vezud", "Assets/Scenes/Menu.vezud", "Assets/Scenes/Level1.vezud"};
        m_Build->OnAfterLoad(0);
        ManagerContext::Instance().SetManager(ManagerContext::kBuildSettings, m_Build);
        m_Input = ProduceObject<InputManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, m_Input);
    }
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kBuildSettings, nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, nullptr);
        Object::DestroyLocked(m_Build);
        Object::DestroyLocked(m_Input);
    }
    BuildSettings* m_Build = nullptr;
    InputManager* m_Input = nullptr;
};

TEST_F(ApplicationBindings, LevelQueriesAndALevelThatCannotLoad)
{
    EXPECT_EQ(CallProbeForString("Levels"), "3 True True False 1 0");

    LogCapture log;
    MonoObject* missing = CallProbe("LoadLevelAsync", mono_string_new(mono_domain_get(), "Menu"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(log.Contains("Level 'Menu' (1) couldn't be loaded because it has not been added to the build "
                             "settings.\nTo add a level to the build settings use the menu File->Build Settings..."));
    int index = 9;
    EXPECT_EQ(CallProbe("LoadLevelIndexAsync", &index), nullptr);
    EXPECT_TRUE(log.Contains("Level '' (9) couldn't be loaded"));
}

TEST_F(ApplicationBindings, QuitCancelQuitAndTheTargetFrameRate)
{
    MonoBoolean cancel = 0;
    CallProbe("Quit", &cancel);
    EXPECT_TRUE(m_Input->quitRequested);
    cancel = 1;
    CallProbe("Quit", &cancel);
    EXPECT_FALSE(m_Input->quitRequested);

    int rate = 45;
    EXPECT_EQ(CallProbeForString("TargetFrameRate", &rate), "-1 45");
    EXPECT_EQ(GetTargetFrameRate(), 45);
    SetTargetFrameRate(-1);
}

TEST_F(ApplicationBindings, UnloadUnusedAssetsQueuesAnOperation)
{
    MonoObject* wrapper = CallProbe("UnloadUnusedAssets");
    ASSERT_NE(wrapper, nullptr);
    auto* operation = static_cast<AsyncOperation*>(GetFirstFieldPointer(wrapper));
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->IsDone());
    // The queue's reference and the script's.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    PreloadManagerInstance().Stop();
}
} // namespace
