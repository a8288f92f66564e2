/*
 * Tests drive the shared manager with the answer left to a script, so requests stay open until a
 * test replies. The singleton keeps its state between tests, so SetUp and TearDown reset it and
 * restore the default answer. Two free functions act as the coroutine callback pair and count how
 * often the reply resumes and cleans up.
 */
#include "Runtime/Misc/UserAuthorizationManager.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// Zeroed in SetUp; each test reads them after a reply.
int s_Resumed = 0;
int s_CleanedUp = 0;

// Counts a resume only when the instance ID still resolves to a live object, which the reply path
// relies on the waiter to supply.
void Resume(SInt32 behaviourInstanceID, void*)
{
    if (static_cast<Object*>(PPtr<Object>(behaviourInstanceID)) != nullptr)
        ++s_Resumed;
}

// Counts the clean-up half of the callback pair; one reply is expected to call it once.
void CleanUp(void*)
{
    ++s_CleanedUp;
}

class UserAuthorizationTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Reset first, since an earlier test or other code may have granted bits or left a request
        // open.
        Manager().Reset();
        Manager().SetDialogAnswer(UserAuthorizationManager::kAnswerByScript);
        s_Resumed = 0;
        s_CleanedUp = 0;
    }
    void TearDown() override
    {
        Manager().Reset();
        // Puts back the default answer so later users of the singleton see requests replied to at
        // once.
        Manager().SetDialogAnswer(UserAuthorizationManager::kAnswerGranted);
        SceneTest::TearDown();
    }
    static UserAuthorizationManager& Manager() { return UserAuthorizationManagerInstance(); }
};

TEST_F(UserAuthorizationTest, BitsGrantedFromTheStartNeedNoDialog)
{
    // 1, 2 and 3 are all subsets of the initial 3, so none opens a request or a dialog.
    for (int modes : {1, 2, 3})
    {
        AsyncOperation* operation = Manager().RequestUserAuthorization(modes);
        EXPECT_TRUE(operation->IsDone()) << modes;
        EXPECT_EQ(Manager().GetRequestedModes(), 0);
        EXPECT_EQ(Manager().GetDialogScript(), nullptr);
        operation->Release();
    }
    EXPECT_TRUE(Manager().HasUserAuthorization(3));
    // Zero modes is always authorized, since any set ANDed with 0 equals 0.
    EXPECT_TRUE(Manager().HasUserAuthorization(0));
    EXPECT_FALSE(Manager().HasUserAuthorization(4));
}

TEST_F(UserAuthorizationTest, AnsweredRequestGrantsAndResumesTheWaiter)
{
    AsyncOperation* request = Manager().RequestUserAuthorization(4);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(Manager().GetRequestedModes(), 4);
    // The waiter is resumed only while its behaviour exists; any live object stands in for it.
    Transform* waiter = ProduceObject<Transform>();
    request->SetCoroutineCallback(&Resume, waiter->GetInstanceID(), nullptr, &CleanUp);

    {
        LogCapture log;
        AsyncOperation* second = Manager().RequestUserAuthorization(8);
        EXPECT_TRUE(log.Contains("A RequestUserAuthorization is already pending."));
        EXPECT_TRUE(second->IsDone());
        second->Release();
    }
    EXPECT_EQ(Manager().GetRequestedModes(), 4);

    // The dialog object exists while the request is open; its script class is the dialog's own and is not
    // registered in this test, so only the hidden object is checked.
    {
        LogCapture log;
        Manager().GetDialogScript();
        EXPECT_TRUE(log.Contains("UserAuthorizationDialog"));
    }
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(Vezud::GameObject::GetClassIDStatic(), &gameObjects, false);
    ASSERT_EQ(gameObjects.size(), 1u);
    // 1 is the kHideInHierarchy flag the manager sets on the dialog object.
    EXPECT_EQ(gameObjects[0]->GetHideFlags(), 1);

    // The reply resumes the waiter through the callback and then runs its clean-up, one time each.
    Manager().ReplyToUserAuthorizationRequest(true, false);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(s_Resumed, 1);
    EXPECT_EQ(s_CleanedUp, 1);
    // 7 is the initial 3 plus the granted 4.
    EXPECT_TRUE(Manager().HasUserAuthorization(7));
    EXPECT_EQ(Manager().GetRequestedModes(), 0);
    gameObjects.clear();
    Object::FindAllDerivedObjectPointers(Vezud::GameObject::GetClassIDStatic(), &gameObjects, false);
    // The reply destroyed the dialog object created above.
    EXPECT_TRUE(gameObjects.empty());
    // The manager held its own reference; the caller's is the last.
    EXPECT_EQ(request->GetReferenceCount(), 1);
    request->Release();

    // A later request does not make the answered one pending again.
    AsyncOperation* later = Manager().RequestUserAuthorization(8);
    // Bit 8 was never granted, so this request opens and stays pending.
    EXPECT_FALSE(later->IsDone());
    Manager().ReplyToUserAuthorizationRequest(false);
    EXPECT_TRUE(later->IsDone());
    later->Release();
    Object::DestroyLocked(waiter);
}

TEST_F(UserAuthorizationTest, RefusalCompletesWithoutGranting)
{
    AsyncOperation* request = Manager().RequestUserAuthorization(4);
    // Replying false marks the operation done without adding bit 4.
    Manager().ReplyToUserAuthorizationRequest(false);
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(Manager().HasUserAuthorization(4));
    EXPECT_TRUE(Manager().HasUserAuthorization(3));
    request->Release();
}

TEST_F(UserAuthorizationTest, TheAnswerSettingRepliesAtOnce)
{
    // A non-script answer replies inside RequestUserAuthorization, so no reply call is needed.
    Manager().SetDialogAnswer(UserAuthorizationManager::kAnswerRefused);
    AsyncOperation* refused = Manager().RequestUserAuthorization(4);
    EXPECT_TRUE(refused->IsDone());
    EXPECT_FALSE(Manager().HasUserAuthorization(4));
    refused->Release();

    Manager().SetDialogAnswer(UserAuthorizationManager::kAnswerGranted);
    AsyncOperation* granted = Manager().RequestUserAuthorization(4);
    EXPECT_TRUE(granted->IsDone());
    EXPECT_TRUE(Manager().HasUserAuthorization(4));
    // The immediate reply also clears the requested set.
    EXPECT_EQ(Manager().GetRequestedModes(), 0);
    granted->Release();
}
} // namespace
