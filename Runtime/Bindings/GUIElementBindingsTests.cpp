// GUI texts and textures as scripts drive them.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

// Without a camera the whole screen is the rectangle; the point's z plays no part.
TEST(GUIElementBindings, HitTestWithoutCameraTestsTheWholeScreen)
{
    // A render manager whose window is 480 by 320 at (100, 50) is registered, so the hit test has
    // a screen to measure without any camera.
    RenderManager* renderManager = ProduceObject<RenderManager>();
    renderManager->SetWindowRect(Rectf(100, 50, 480, 320));
    ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, renderManager);
    Vezud::GameObject* gameObject = CreateGameObject("Panel", "Transform", "GUITexture", nullptr);
    GUITexture* element = gameObject->QueryComponent<GUITexture>();
    Transform* transform = gameObject->QueryComponent<Transform>();
    // The z of 7 is set only to show that depth does not change the result.
    transform->SetPosition(Vector3f(0.5F, 0.5F, 7));
    transform->SetLocalScale(Vector3f(0, 0, 1));
    element->SetPixelInset(Rectf(10, 10, 20, 20));
    void* arguments[1] = {GetOrCreateScriptingWrapper(element)};
    // The probe joins its three hit results with spaces, giving "True False True" for the three
    // points it tries.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GUIElementProbe", "HitTest", arguments), "True False True");
    // The manager is unregistered before it is destroyed, so the context holds no pointer to a
    // freed object.
    ManagerContext::Instance().SetManager(ManagerContext::kRenderManager, nullptr);
    DestroyObjectImmediate(gameObject);
    DestroyObjectImmediate(renderManager);
}

// The first read makes the element's own " (Instance)" copy and stores it; the second read returns that copy.
TEST(GUIElementBindings, MaterialReadTwiceIsOneInstance)
{
    Font* font = ProduceObject<Font>();
    font->ResetToDefaults();
    Vezud::Material* shared = ProduceObject<Vezud::Material>();
    shared->SetName("Text");
    Vezud::GameObject* gameObject = CreateGameObject("Title", "Transform", "GUIText", nullptr);
    GUIText* text = gameObject->QueryComponent<GUIText>();
    text->SetFont(font);
    text->SetMaterial(shared);
    void* arguments[1] = {GetOrCreateScriptingWrapper(text)};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GUIElementProbe", "ReadMaterialTwice", arguments),
              "Text (Instance) same");
    // After the script's reads, the element's material is the per-element instance rather than the
    // shared one, and its owner is the text's instance ID.
    Vezud::Material* instance = text->GetMaterial();
    ASSERT_NE(instance, shared);
    EXPECT_EQ(instance->GetOwner(), text->GetInstanceID());
    EXPECT_EQ(text->GetText(), "Vezud");
    DestroyObjectImmediate(gameObject);
    // The instance is a separate object from the shared material, so it has to be destroyed on its
    // own.
    DestroyObjectImmediate(instance);
    DestroyObjectImmediate(shared);
    DestroyObjectImmediate(font);
}

TEST(GUIElementBindings, TextureColorAndInsetRoundTripAndAGoneElementRaises)
{
    Texture2D* texture = ProduceObject<Texture2D>();
    // A 4 by 4 RGBA32 texture is used so the probe has a real texture to assign.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    Vezud::GameObject* gameObject = CreateGameObject("Panel", "Transform", "GUITexture", nullptr);
    GUITexture* element = gameObject->QueryComponent<GUITexture>();
    void* arguments[2] = {GetOrCreateScriptingWrapper(element), GetOrCreateScriptingWrapper(texture)};
    // The probe reports the colour as 0.25 0.5 0.75 1 and the inset as -4 -8 16 32, so negative
    // origins round-trip unchanged.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GUIElementProbe", "DriveTexture", arguments),
              "set True 0.25 0.5 0.75 1 -4 -8 16 32");
    // On the native side the element ends with no texture, while the inset keeps exactly the
    // values the script gave.
    EXPECT_EQ(element->GetTexture(), nullptr);
    EXPECT_EQ(element->GetPixelInset(), Rectf(-4, -8, 16, 32));

    DestroyObjectImmediate(gameObject);
    // The same wrappers outlive the destroyed game object; reading through them must raise
    // NullReferenceException in the script.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("GUIElementProbe", "ReadGone", arguments),
              "NullReferenceException");
    DestroyObjectImmediate(texture);
}
