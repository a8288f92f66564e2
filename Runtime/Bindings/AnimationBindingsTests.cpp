/*
 * Tests the Animation bindings from both sides. Managed probes run through the fixture, and native
 * calls drive an Animation while a managed receiver logs the events it gets. Clip builds a
 * one-second clip with named events, and Animated attaches clips to a new game object that is
 * activated afterwards. SetStatic and TakeEvents read and write static string fields of the
 * StateEventReceiver test class, which is how each test sets the receiver's mode and collects its
 * log.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/MonoTestHost/ScriptFrameTest.h"

namespace
{
class AnimationBindingsTest : public ScriptFrameTest
{
protected:
    AnimationClip* Clip(const char* name, std::initializer_list<std::pair<float, const char*>> events = {})
    {
        AnimationClip* clip = ProduceObject<AnimationClip>();
        clip->SetName(name);
        // Two keys at 0 and 1 seconds span the clip, moving x from 0 to 1, so event times up to
        // 0.4 lie within it.
        Vector3Curve record;
        record.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(0, 0, 0)));
        record.curve.AddKey(KeyframeTpl<Vector3f>(1.0F, Vector3f(1, 0, 0)));
        clip->GetPositionCurves().push_back(record);
        for (const auto& e : events)
        {
            AnimationEvent event;
            event.time = e.first;
            event.functionName = e.second;
            clip->InsertEvent(event);
        }
        clip->NotifyChanged();
        m_Objects.push_back(clip->GetInstanceID());
        return clip;
    }
    // An animated game object with the scripts, playing nothing yet.
    Animation* Animated(std::initializer_list<AnimationClip*> clips, const std::vector<const char*>& scripts = {})
    {
        Vezud::GameObject* gameObject = MakeGameObject("Animated", scripts, false);
        Animation* animation = ProduceObject<Animation>();
        for (AnimationClip* clip : clips)
            animation->GetClips().push_back(clip);
        gameObject->AddComponentInternal(animation);
        gameObject->Activate();
        return animation;
    }
    static void SetStatic(const char* field, const char* text)
    {
        MonoClass* klass = MonoTestHost::TestClass("StateEventReceiver");
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass),
                                    mono_class_get_field_from_name(klass, field), String(text));
    }
    static std::string TakeEvents()
    {
        MonoClass* klass = MonoTestHost::TestClass("StateEventReceiver");
        MonoString* log = nullptr;
        MonoClassField* field = mono_class_get_field_from_name(klass, "s_Log");
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &log);
        SetStatic("s_Log", "");
        std::string text = log != nullptr ? ScriptingStringToCpp(log) : std::string();
        // Trailing spaces are cut, so a log of "Before First " compares equal to "Before First".
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
};

TEST_F(AnimationBindingsTest, StatesEnumerateAndPlayThroughTheManagedAPI)
{
    Animation* animation = Animated({Clip("Walk"), Clip("Run")});
    void* arguments[] = {GetOrCreateScriptingWrapper(animation)};
    // The test passes only when the managed States probe returns an empty string.
    EXPECT_EQ(CallForString("AnimationProbes", "States", arguments), "");
}

TEST_F(AnimationBindingsTest, CurvesBuildSortAndRefuseBadIndices)
{
    EXPECT_EQ(CallForString("AnimationProbes", "Curves"), "");
}

TEST_F(AnimationBindingsTest, AHandlerHaltingOrTurningItsStateKeepsItsTime)
{
    AnimationClip* take = Clip("Take", {{0.1F, "Before"}, {0.2F, "First"}, {0.4F, "Second"}});
    for (const char* mode : {"halt", "reverse"})
    {
        SCOPED_TRACE(mode);
        SetStatic("s_Mode", mode);
        SetStatic("s_Log", "");
        Animation* animation = Animated({take}, {"StateEventReceiver"});
        animation->Play("Take", Animation::kStopSameLayer);
        AnimationState* state = animation->GetState("Take");
        state->SetWrapMode(kWrapModeLoop);
        const double start = m_Time->GetCurTime();
        // A 0.3-second step would carry the state past First at 0.2, yet the expected wrapped time
        // stays 0.2, with only Before and First logged.
        animation->UpdateAnimation(start + 0.3);
        EXPECT_EQ(TakeEvents(), "Before First");
        EXPECT_FLOAT_EQ(state->GetWrappedTime(), 0.2F);
        if (std::string(mode) == "halt")
        {
            animation->UpdateAnimation(start + 0.6);
            EXPECT_EQ(TakeEvents(), "");
            state->SetSpeed(1.0F);
            // Once speed is 1 again, the 0.3-second step from 0.6 to 0.9 takes a state still at
            // 0.2 to 0.5, past Second at 0.4.
            animation->UpdateAnimation(start + 0.9);
            EXPECT_EQ(TakeEvents(), "Second");
        }
        else
        {
            SetStatic("s_Mode", "");
            // With s_Mode cleared, a 0.15-second step is expected to log only Before at 0.1, the
            // one event below the state's time of 0.2.
            animation->UpdateAnimation(start + 0.45);
            EXPECT_EQ(TakeEvents(), "Before");
        }
    }
}
} // namespace
