#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"

// Script behaviours on game objects, with a time manager and the delayed calls, and frames run in the
// player loop's order. Each step tells the test scripts' log which frame and step it is.
class ScriptFrameTest : public testing::Test
{
protected:
    static constexpr float kFrameStep = 0.02F;

    void SetUp() override;
    void TearDown() override;

    MonoScript* Script(const char* className);
    // A game object with a Transform and one script behaviour per class; active unless asked otherwise.
    Vezud::GameObject* MakeGameObject(const char* name, const std::vector<const char*>& classes, bool active = true);
    static MonoBehaviour* ScriptOf(Vezud::GameObject* gameObject, int index = 0);
    // Start of frame, fixed steps, Update, LateUpdate, queued script messages, end of frame, finalized
    // coroutines.
    void Frame();
    void Frames(int count);
    void Step(const char* name);
    int FrameNumber() const { return m_Frame; }

    static std::string TakeLog();
    static MonoObject* Call(const char* className, const char* methodName, void** arguments = nullptr);
    static std::string CallForString(const char* className, const char* methodName, void** arguments = nullptr);
    static MonoString* String(const char* text);

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<SInt32> m_Objects;
    int m_Frame = 0;
};
