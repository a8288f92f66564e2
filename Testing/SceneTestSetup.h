#pragma once

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"

// Starts the engine core with the class initialisers and the message table; a fixture registers its own
// test classes first by overriding RegisterTestClasses.
class SceneTest : public ::testing::Test
{
protected:
    virtual void RegisterTestClasses() {}
    void SetUp() override
    {
        RegisterTestClasses();
        ASSERT_TRUE(InitializeEngineCore());
        ASSERT_TRUE(InitializeEngineGraphics());
    }
    void TearDown() override { CleanupEngine(); }

    // A game object with a Transform, as scene code creates one.
    static Vezud::GameObject* MakeGameObject(const char* name, bool active = true)
    {
        Vezud::GameObject* gameObject = ProduceObject<Vezud::GameObject>();
        gameObject->ResetToDefaults();
        gameObject->SetName(name);
        Transform* transform = ProduceObject<Transform>();
        transform->ResetToDefaults();
        gameObject->AddComponentInternal(transform);
        if (active)
            gameObject->Activate();
        return gameObject;
    }
    static Transform& TransformOf(Vezud::GameObject* gameObject) { return *gameObject->QueryComponent<Transform>(); }
};
