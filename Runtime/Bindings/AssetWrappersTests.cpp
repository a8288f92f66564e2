// The managed wrappers of assets and components: the defaults and composites they add over their internal calls.

#include <gtest/gtest.h>

#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScriptGraphicsTest.h"

namespace
{
// A shader with one colour property, _Color, on which SetVector and SetColor can be compared.
constexpr const char* kShaderText = "Shader \"WrapperTest\" { Properties { _Color (\"Main\", Color) = (1,1,1,1) } "
                                    "SubShader { Pass { } } }";

// Adds a render buffer manager only when a device exists and none is installed. TearDown destroys
// it only if this fixture made it, so a manager installed elsewhere is left in place.
class AssetWrappers : public ScriptGraphicsTest
{
protected:
    // True only when SetUp created the render buffer manager.
    bool ownsManager = false;

    void SetUp() override
    {
        ScriptGraphicsTest::SetUp();
        if (device != nullptr && RenderBufferManagerInstance() == nullptr)
        {
            CreateRenderBufferManager();
            ownsManager = true;
        }
    }
    void TearDown() override
    {
        if (ownsManager)
            DestroyRenderBufferManager();
        ScriptGraphicsTest::TearDown();
    }
};

TEST(ValueWrappers, KeyframeAndLayerMaskDefaultsAndConversions)
{
    // Two-argument keys have flat tangents; setting the value keeps the time.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AssetWrapperProbe", "Keyframes"), "1 2 0 0; 1 3");
    // (int)(LayerMask)5, and a mask made from -5 (every layer but 2).
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AssetWrapperProbe", "LayerMasks"), "5 -5");
}

TEST(ValueWrappers, TextAssetPrintsAsItsText)
{
    // The text is read back through the managed wrapper, newline included.
    TextAsset* asset = ProduceObject<TextAsset>();
    asset->SetScript("line one\nline two", true);
    void* arguments[1] = {GetOrCreateScriptingWrapper(asset)};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AssetWrapperProbe", "TextOf", arguments), "line one\nline two");
    Object::DestroyLocked(asset);
}

// Emit() truncates a random count from the emission range.
TEST(ComponentWrappers, EmitTakesItsCountFromTheEmissionRange)
{
    // Each case emits 20 times, and the count truncates whatever the random draw. 0 to 0.9 gives 0
    // per emit, so 0 particles; 2 to 2 gives 2 × 20 = 40; 3 to 3.99 gives 3 × 20 = 60.
    const struct
    {
        float min, max;
        size_t particles;
    } cases[] = {{0.0f, 0.9f, 0}, {2.0f, 2.0f, 40}, {3.0f, 3.99f, 60}};
    for (const auto& c : cases)
    {
        // A fresh emitter for each case, so particle counts do not add up across cases.
        Vezud::GameObject* gameObject = CreateGameObject("Emitter", "Transform", "EllipsoidParticleEmitter", nullptr);
        ParticleEmitter* emitter = gameObject->QueryComponent<ParticleEmitter>();
        float min = c.min, max = c.max;
        int times = 20;
        void* arguments[4] = {GetOrCreateScriptingWrapper(emitter), &min, &max, &times};
        MonoTestHost::CallTestMethod("AssetWrapperProbe", "EmitInRange", arguments);
        EXPECT_EQ(emitter->GetParticles().size(), c.particles) << c.min << " to " << c.max;
        DestroyObjectImmediate(gameObject);
    }
}

// Vectors are stored as colours: in the linear colour space both convert the same way.
TEST_F(AssetWrappers, SetVectorHasTheEffectOfSetColor)
{
    // The saved colour space is restored after the loop, because SetActiveColorSpace is global.
    const int saved = GetActiveColorSpace();
    for (int colorSpace : {static_cast<int>(kGammaColorSpace), static_cast<int>(kLinearColorSpace)})
    {
        SetActiveColorSpace(colorSpace);
        Vezud::Material* byVector = Vezud::Material::CreateWithShaderText(kShaderText, 0);
        Vezud::Material* byColor = Vezud::Material::CreateWithShaderText(kShaderText, 0);
        ASSERT_NE(byVector, nullptr);
        ASSERT_NE(byColor, nullptr);
        void* arguments[2] = {GetOrCreateScriptingWrapper(byVector), GetOrCreateScriptingWrapper(byColor)};
        MonoTestHost::CallTestMethod("AssetWrapperProbe", "SetVectorAndColor", arguments);
        const int id = ShaderLab::PropertyNameToID("_Color");
        const Vector4f stored = byVector->GetProperties().GetVector(id);
        const Vector4f other = byColor->GetProperties().GetVector(id);
        EXPECT_TRUE(stored.x == other.x && stored.y == other.y && stored.z == other.z && stored.w == other.w)
            << colorSpace;
        // w is stored as 0.125 in both spaces. x is stored as 0.25 in gamma space, but below 0.1
        // in linear space, where the colour conversion applies.
        EXPECT_FLOAT_EQ(stored.w, 0.125f) << colorSpace;
        if (colorSpace == kLinearColorSpace)
            EXPECT_LT(stored.x, 0.1f);
        else
            EXPECT_FLOAT_EQ(stored.x, 0.25f);
        DestroyObjectImmediate(byVector);
        DestroyObjectImmediate(byColor);
    }
    SetActiveColorSpace(saved);
}

TEST_F(AssetWrappers, TemporaryOfTwoArgumentsHasNoDepthAndTheDefaultFormat)
{
    // The texture comes from the temporary pool, so it is handed back with ReleaseTempBuffer
    // rather than destroyed.
    MonoObject* managed = MonoTestHost::CallTestMethod("AssetWrapperProbe", "TemporaryOfTwoArguments");
    RenderTexture* texture = ScriptingObjectToNative<RenderTexture>(managed);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 16);
    EXPECT_EQ(texture->GetHeight(), 8);
    EXPECT_EQ(texture->GetDepthFormat(), 0);
    EXPECT_EQ(texture->GetColorFormat(), GetDefaultRenderTextureFormat());
    RenderBufferManagerInstance()->ReleaseTempBuffer(texture);
}

// Both constructors: the size and depth given, format 7 (the device default) unless given, sRGB when the player's
// colour space is linear.
TEST_F(AssetWrappers, RenderTextureConstructorsTakeTheDefaultFormatAndTheColourSpace)
{
    // The active colour space and the static linear-support flag are global; both are saved here
    // and restored at the end.
    const int savedColorSpace = GetActiveColorSpace();
    const bool savedLinearSupport = PlayerSettings::s_LinearColorSpaceSupported;
    PlayerSettings::s_LinearColorSpaceSupported = true;
    PlayerSettings* settings = ProduceObject<PlayerSettings>();
    ManagerContext::Instance().SetManager(ManagerContext::kPlayerSettings, settings);
    // The cases cover the default format in each colour space and an explicit RGB565, which must
    // be kept as given.
    const struct
    {
        int colorSpace, format;
        int expectedFormat;
        bool sRGB;
    } cases[] = {{kGammaColorSpace, -1, GetDefaultRenderTextureFormat(), false},
                 {kLinearColorSpace, -1, GetDefaultRenderTextureFormat(), true},
                 {kGammaColorSpace, kRTFormatRGB565, kRTFormatRGB565, false}};
    for (const auto& c : cases)
    {
        // The colour space is set both in the registered player settings and as the active space
        // before each construction.
        settings->m_ActiveColorSpace = c.colorSpace;
        SetActiveColorSpace(c.colorSpace);
        int width = 256, height = 100, depth = 24, format = c.format;
        void* arguments[4] = {&width, &height, &depth, &format};
        RenderTexture* texture = ScriptingObjectToNative<RenderTexture>(
            MonoTestHost::CallTestMethod("AssetWrapperProbe", "NewRenderTexture", arguments));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), 256);
        EXPECT_EQ(texture->GetHeight(), 100);
        // A requested depth of 24 is expected to be stored as depth format 2.
        EXPECT_EQ(texture->GetDepthFormat(), 2);
        EXPECT_EQ(texture->GetColorFormat(), c.expectedFormat) << c.format;
        EXPECT_EQ(texture->GetSRGB(), c.sRGB) << c.colorSpace;
        // Construction only marks the texture as made by scripts; it is not yet created.
        EXPECT_TRUE(texture->IsCreatedForScripts());
        EXPECT_FALSE(texture->IsCreated());
        DestroyObjectImmediate(texture);
    }
    ManagerContext::Instance().SetManager(ManagerContext::kPlayerSettings, nullptr);
    Object::DestroyLocked(settings);
    PlayerSettings::s_LinearColorSpaceSupported = savedLinearSupport;
    SetActiveColorSpace(savedColorSpace);
    // The height counts only when the width is a power of two.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AssetWrapperProbe", "PowerOfTwoSizes"),
              "256 x 100 False, 256 x 128 True, 100 x 128 False");
}

TEST_F(AssetWrappers, AProbeCallsEveryMember)
{
    // The screen size and requested orientation are global; they are saved, set to 480 x 320 for
    // the probe and restored afterwards.
    ScreenManager::Create();
    ScreenManager& screen = ScreenManagerInstance();
    const int savedWidth = screen.GetWidth(), savedHeight = screen.GetHeight();
    const int savedRequest = screen.GetRequestedOrientation();
    screen.SetWidthAndHeight(480, 320);
    Vezud::GameObject* lamp = CreateGameObject("Lamp", "Transform", "Light", nullptr);
    TextAsset* text = ProduceObject<TextAsset>();
    text->SetScript("probe text", true);
    void* arguments[2] = {GetOrCreateScriptingWrapper(lamp->QueryComponent<Light>()),
                          GetOrCreateScriptingWrapper(text)};
    // The probe returns how many members it called. log is the capture inherited from
    // ScriptGraphicsTest, and it must hold the message about accessing pass 1.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("AssetWrapperProbe", "Run", arguments), "66 calls");
    EXPECT_TRUE(log.Contains("Trying to access pass 1"));
    screen.SetRequestedOrientation(savedRequest);
    screen.SetWidthAndHeight(savedWidth, savedHeight);
    DestroyObjectImmediate(lamp);
    Object::DestroyLocked(text);
}
} // namespace
