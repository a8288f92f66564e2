// Light colours from scripts.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

// The colour set from a script goes through the light: its final colour follows with the intensity.
TEST(LightBindings, AScriptTintsALight)
{
    Vezud::GameObject* gameObject = CreateGameObject("Lamp", "Transform", "Light", nullptr);
    Light* light = gameObject->QueryComponent<Light>();
    light->SetColor(ColorRGBAf(1, 1, 1, 1));
    light->SetIntensity(2.0f);
    void* arguments[1] = {GetOrCreateScriptingWrapper(light)};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("LightProbe", "Tint", arguments), "1 1 1, 0.25 0.5 0.75");
    EXPECT_EQ(light->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_FLOAT_EQ(light->GetFinalColor().g, 1.0f);
    DestroyObjectImmediate(gameObject);
}
