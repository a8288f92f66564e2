/*
 * Tests the notification manager inside a scene. SetUp produces one manager and installs it in the
 * manager context slot. Each test registers Observer records whose callback appends the observer's
 * name to a shared call list. Destroying a component through Object::DestroyLocked is expected to
 * reach exactly the observers of that component, in registration order.
 */
#include "Runtime/BaseClasses/NotificationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Testing/SceneTestSetup.h"

namespace
{
struct Observer
{
    std::string name;
    std::vector<std::string>* calls;
    NotificationManager* manager = nullptr;
    Observer* removeOnCall = nullptr;
};

// Besides recording the call, it may remove another observer by its user data in the middle of a
// post.
void OnDestroyed(Vezud::Component*, void* userData)
{
    Observer& observer = *static_cast<Observer*>(userData);
    observer.calls->push_back(observer.name);
    if (observer.removeOnCall != nullptr)
        observer.manager->RemoveObserver(kDestroyedComponentNotification, observer.removeOnCall);
}

class NotificationManagerTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Manager = ProduceObject<NotificationManager>();
        ManagerContext::Instance().SetManager(ManagerContext::kNotificationManager, m_Manager);
    }
    Observer Make(const char* name) { return Observer{name, &m_Calls, m_Manager, nullptr}; }

    NotificationManager* m_Manager = nullptr;
    std::vector<std::string> m_Calls;
};
} // namespace

TEST_F(NotificationManagerTest, DestroyedComponentReachesEveryObserverOfIt)
{
    // The only notification sorts first, so its ID is 0.
    EXPECT_EQ(kDestroyedComponentNotification.messageID, 0);
    Transform* a = ProduceObject<Transform>();
    Transform* b = ProduceObject<Transform>();
    Observer first = Make("first"), second = Make("second"), onB = Make("onB");
    m_Manager->AddObserver(kDestroyedComponentNotification, &OnDestroyed, &first, a);
    m_Manager->AddObserver(kDestroyedComponentNotification, &OnDestroyed, &onB, b);
    // Added after onB but under a, so the order under a is first, then second.
    m_Manager->AddObserver(kDestroyedComponentNotification, &OnDestroyed, &second, a);

    Object::DestroyLocked(b);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"onB"}));
    m_Calls.clear();
    Object::DestroyLocked(a);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(NotificationManagerTest, RemovalByUserDataAndDuringAPost)
{
    Transform* a = ProduceObject<Transform>();
    Transform* b = ProduceObject<Transform>();
    Observer shared = Make("shared"), first = Make("first"), victim = Make("victim");
    m_Manager->AddObserver(kDestroyedComponentNotification, &OnDestroyed, &shared, a);
    m_Manager->AddObserver(kDestroyedComponentNotification, &OnDestroyed, &shared, b);
    // One removal clears shared under both a and b, and the second removal finds nothing.
    EXPECT_TRUE(m_Manager->RemoveObserver(kDestroyedComponentNotification, &shared));
    EXPECT_FALSE(m_Manager->RemoveObserver(kDestroyedComponentNotification, &shared));

    // An observer removed by an earlier callback of the same post is not called.
    first.removeOnCall = &victim;
    m_Manager->AddObserver(kDestroyedComponentNotification, &OnDestroyed, &first, a);
    m_Manager->AddObserver(kDestroyedComponentNotification, &OnDestroyed, &victim, a);
    // first runs and removes victim, so victim is skipped in this same post.
    m_Manager->Post(kDestroyedComponentNotification, a);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"first"}));
    m_Calls.clear();
    // b's only observer was removed, so nothing is called.
    Object::DestroyLocked(b);
    EXPECT_TRUE(m_Calls.empty());
    // victim is already gone, while first is still registered under a.
    EXPECT_FALSE(m_Manager->RemoveObserver(kDestroyedComponentNotification, &victim));
    EXPECT_TRUE(m_Manager->RemoveObserver(kDestroyedComponentNotification, &first));
}
