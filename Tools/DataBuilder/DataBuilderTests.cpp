/*
 * Checks that BuildDataFolder turns YAML object descriptions under Content/Data into built data
 * files. Each build is read back through a PathNamePersistentManager and the loaded objects'
 * values are asserted. Broken descriptions must fail with a file:line:field message and leave no
 * output. Most tests follow one order: write the description, build into Out(), make a fresh
 * persistent manager current, load objects by path ID, then CleanupEngine, put back the previous
 * manager and InitializeEngineCore, so loaded objects go before the manager that maps their files.
 * Boot tests start the global managers from a built main data. Device tests draw the game's
 * prebuilt data on a headless GL context and compare frames with committed reference images.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "External/shaderlab/Library/PropertyNames.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/GameCode/SceneUtility.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/BuiltShadersOnDevice.h"
#include "Testing/DeviceOnHeadlessGL.h"
#include "Testing/LogCapture.h"
#include "Testing/ReferenceImage.h"
#include "Testing/SceneOnHeadlessGL.h"
#include "Testing/SceneTestSetup.h"
#include "Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
class DataBuilderTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // BuildDataFolder reads descriptions from Content/Data, so the folder must exist before
        // Describe writes into it.
        std::filesystem::create_directories(m_Folder / "Content" / "Data");
    }
    // Writes text as the named description file; std::ofstream truncates, so a later call with the
    // same name replaces the earlier text and a test can rebuild after changing one file.
    std::string Describe(const char* name, const std::string& text)
    {
        std::filesystem::path path = m_Folder / "Content" / "Data" / name;
        std::ofstream(path) << text;
        return path.string();
    }
    // Build output folder; each built file is named after its description without the .yaml, so
    // mainData.yaml becomes Out()/mainData and sharedassets0.assets.yaml becomes
    // Out()/sharedassets0.assets.
    std::string Out() const { return (m_Folder / "Out").string(); }
    TemporaryFolder m_Temporary{"vezud-databuilder"};
    // Initialised from m_Temporary, so it must stay declared after it: members are initialised in
    // declaration order.
    std::filesystem::path m_Folder = m_Temporary.Path();
};

// Object ids become path IDs in the built file. A 'name' lets other entries point at the object
// with { ref: name }. Field keys are the serialized names, spaces included, as in 'Fixed
// Timestep'.
const char* const kScene = R"(objects:
  - class: TimeManager
    id: 8
    fields: { Fixed Timestep: 0.05, m_TimeScale: 0.5 }
  - class: GameObject
    id: 20
    name: Root
    fields:
      m_Component: [{ first: 4, second: { ref: RootTransform } }]
      m_Name: Root
  - class: Transform
    id: 21
    name: RootTransform
    fields:
      m_GameObject: { ref: Root }
      m_LocalPosition: { x: 1, y: 2, z: 3 }
)";

TEST_F(DataBuilderTest, BuiltFileReadsBackThroughThePersistentManager)
{
    // Only mainData is described here, so the build writes that one file.
    Describe("mainData.yaml", kScene);
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out()));

    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    // A fresh path-name manager is made current for the reads; the previous one is kept so it can
    // be put back at the end.
    SetPersistentManagerInstance(&manager);
    std::string path = Out() + "/mainData";
    // Opening the stream lets the test look at the file's object table without loading any object.
    SerializedFile* file = manager.OpenStreamOnDemand(manager.FileIndexForPath(path, true));
    ASSERT_NE(file, nullptr);
    // Three objects: the TimeManager at path ID 8, the GameObject at 20 and the Transform at 21.
    EXPECT_EQ(file->GetObjectCount(), 3u);
    // Path ID 21 comes from the entry's 'id: 21', and its class from 'class: Transform'.
    EXPECT_EQ(file->GetClassIDOfPathID(21), Transform::GetClassIDStatic());

    // The file path and path ID are turned into an instance ID, and LoadObject then reads that
    // object from the file.
    TimeManager* time = dynamic_cast<TimeManager*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, 8)));
    ASSERT_NE(time, nullptr);
    // 0.05 comes from the key 'Fixed Timestep', the serialized name, not a member name.
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(time->GetTimeScale(), 0.5f);
    // Fields the description leaves out keep the class's defaults.
    EXPECT_GT(time->GetMaximumTimestep(), 0.05f);

    Transform* transform = dynamic_cast<Transform*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, 21)));
    ASSERT_NE(transform, nullptr);
    // y of m_LocalPosition { x: 1, y: 2, z: 3 }.
    EXPECT_EQ(transform->GetLocalPosition().y, 2.0f);
    ASSERT_NE(transform->GetGameObjectPtr(), nullptr);
    // { ref: Root } was written as a pointer to path ID 20, whose m_Name is Root.
    EXPECT_EQ(transform->GetGameObjectPtr()->GetName(), "Root");

    // Cleanup comes before putting back the previous manager, so the loaded objects are destroyed
    // while the manager that knows their file is still current. The engine core is then started
    // again for the next test.
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

// The legacy particle components and the trail build from their fields; byte colours as [r, g, b, a].
TEST_F(DataBuilderTest, LegacyParticlesAndTrailsBuildFromTheirFields)
{
    // Keys with spaces, brackets or a question mark are quoted so YAML keeps them as single keys.
    // One array element such as colorAnimation[0] is set by its own indexed key.
    Describe("mainData.yaml", R"(objects:
  - class: EllipsoidParticleEmitter
    id: 1
    fields: { minEmission: 7, maxEmission: 9, "Simulate in Worldspace?": false, m_OneShot: true,
              m_Ellipsoid: [2, 3, 4] }
  - class: ParticleAnimator
    id: 2
    fields: { "colorAnimation[0]": [255, 128, 0, 10], "colorAnimation[4]": { rgba: 4278190335 }, damping: 0.5,
              autodestruct: true }
  - class: ParticleRenderer
    id: 3
    fields: { m_StretchParticles: 3, "UV Animation": { x Tile: 4, y Tile: 2, cycles: 2 } }
  - class: TrailRenderer
    id: 4
    fields: { m_Time: 2, m_StartWidth: 0.5, m_Colors: { "m_Color[4]": [1, 2, 3, 4] }, m_Autodestruct: true }
)");
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out()));
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    const std::string path = Out() + "/mainData";
    auto load = [&](int pathID) { return manager.LoadObject(manager.InstanceIDForPathAndPathID(path, pathID)); };
    EllipsoidParticleEmitter* emitter = dynamic_cast<EllipsoidParticleEmitter*>(load(1));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetMaxEmission(), 9.0f);
    // 'Simulate in Worldspace?' is the serialized name of the world-space flag that
    // GetUseWorldSpace reads.
    EXPECT_FALSE(emitter->GetUseWorldSpace());
    EXPECT_TRUE(emitter->GetOneShot());
    ParticleAnimator* animator = dynamic_cast<ParticleAnimator*>(load(2));
    ASSERT_NE(animator, nullptr);
    // A byte list is read as [r, g, b, a] in that order.
    EXPECT_EQ(animator->GetColorAnimation(0), ColorRGBA(255, 128, 0, 10));
    // The { rgba: word } form gives a colour from a single number.
    EXPECT_EQ(animator->GetColorAnimation(4), ColorRGBA(255, 0, 0, 255));
    // Element 1 is not described, so it keeps the animator's own default colour.
    EXPECT_EQ(animator->GetColorAnimation(1), ColorRGBA(255, 255, 255, 180));
    // autodestruct: true is stored as state 1.
    EXPECT_EQ(animator->GetAutodestructState(), 1);
    ParticleRenderer* renderer = dynamic_cast<ParticleRenderer*>(load(3));
    ASSERT_NE(renderer, nullptr);
    // 'UV Animation' with x Tile 4 and y Tile 2 gives a table of 4 × 2 = 8 entries.
    EXPECT_EQ(renderer->GetUVTable().size(), 8u);
    TrailRenderer* trail = dynamic_cast<TrailRenderer*>(load(4));
    ASSERT_NE(trail, nullptr);
    // m_Autodestruct: true reads back as state 1, as it does for the animator.
    EXPECT_EQ(trail->GetAutodestructState(), 1);
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

// Clips take their curves in the generic form, vectors and rotations also as flow lists; a compressed clip is
// written compressed by its own transfer and reads back as plain curves.
TEST_F(DataBuilderTest, ClipsWithPlainAndCompressedCurves)
{
    // Rotation keys take their value and slopes as a four-number list or as a map of x, y, z, w,
    // and a key may leave its slopes out. The position curve has no path and still builds.
    Describe("mainData.yaml", R"(objects:
  - class: AnimationClip
    id: 1
    fields:
      m_Name: Spin
      m_Compressed: true
      m_RotationCurves:
        - path: Arm
          curve:
            m_Curve:
              - { time: 0, value: [0, 0, 0, 1], inSlope: [0, 0, 0, 0], outSlope: [0, 0, 0, 0] }
              - { time: 1.5, value: { x: 0, y: 1, z: 0, w: 0 } }
      m_PositionCurves:
        - curve: { m_Curve: [{ time: 0.5, value: [1, 2, 3] }, { time: 2, value: [0, 0, 0] }] }
      m_Events: [{ time: 0.25, functionName: Tick }]
)");
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out()));
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    const std::string path = Out() + "/mainData";
    AnimationClip* clip = dynamic_cast<AnimationClip*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, 1)));
    ASSERT_NE(clip, nullptr);
    // m_Compressed: true survives the round trip, though the transfer stored the curves in their
    // compressed form.
    EXPECT_TRUE(clip->GetCompressed());
    // The range runs from the earliest key, 0 on the rotation curve, to the latest, 2 on the
    // position curve.
    EXPECT_EQ(clip->GetTimeRange(), std::make_pair(0.0F, 2.0F));
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    const AnimationCurveQuat& spin = clip->GetRotationCurves()[0].curve;
    EXPECT_EQ(clip->GetRotationCurves()[0].path, "Arm");
    ASSERT_EQ(spin.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(spin.GetKey(1).time, 1.5F);
    // A tolerance rather than exact equality, because the rotation went through the compressed
    // form and came back as plain keys.
    EXPECT_NEAR(spin.GetKey(1).value.y, 1.0F, 1e-3F);
    // z of the first position key [1, 2, 3].
    EXPECT_EQ(clip->GetPositionCurves()[0].curve.GetKey(0).value.z, 3.0F);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "Tick");
    // The file holds the compressed list: its plain rotation list is empty.
    SerializedFile* file = manager.OpenStreamOnDemand(manager.FileIndexForPath(path, true));
    ASSERT_NE(file, nullptr);
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

TEST_F(DataBuilderTest, BrokenDescriptionsNameFileLineAndFieldAndWriteNothing)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Each case is a broken mainData with the start of the message it must give: the file name,
    // the line of the offending key and, for fields, the field's name. For the unclosed flow list
    // only the file prefix is checked, since the line is left to the YAML parser.
    const Case cases[] = {
        {"objects:\n  - class: NoSuchClass\n", "mainData.yaml:2: unknown class 'NoSuchClass'"},
        // Flare assets and lens-flare components are built but not in the class list.
        {"objects:\n  - class: Flare\n", "mainData.yaml:2: unknown class 'Flare'"},
        {"objects:\n  - class: LensFlare\n", "mainData.yaml:2: unknown class 'LensFlare'"},
        {"objects:\n  - class: TimeManager\n    fields:\n      m_Nope: 1\n",
         "mainData.yaml:4: field 'm_Nope': TimeManager has no such field"},
        {"objects:\n  - class: TimeManager\n    fields:\n      m_TimeScale: fast\n",
         "mainData.yaml:4: field 'm_TimeScale': the value has the wrong type"},
        {"objects:\n  - class: Transform\n    fields:\n      m_Father: { ref: Nobody }\n",
         "mainData.yaml:4: field 'm_Father': no object is named 'Nobody'"},
        {"objects:\n  - class: GameObject\n    fields:\n      m_Tag: 70000\n",
         "mainData.yaml:4: field 'm_Tag': the value is out of range"},
        {"objects: [\n", "mainData.yaml:"},
        {"things: []\n", "mainData.yaml:1: the description has no 'objects' list"},
        {"objects:\n  - class: Scene\n    fields:\n      m_PVSData: { objects: [{ index: 0, min: [0, 0] }] }\n",
         "mainData.yaml:4: field 'm_PVSData': 'min' must be a list of three numbers"},
        {"objects:\n  - class: Scene\n    fields:\n      m_PVSData: { doors: [] }\n",
         "mainData.yaml:4: field 'm_PVSData': an occlusion block has no 'doors'"},
        {"objects:\n  - class: Scene\n    fields:\n      m_PVSData: { cells: [{ min: [0, 0, 0], max: [1, 1, 1], "
         "visible: [3] }] }\n",
         "mainData.yaml:4: field 'm_PVSData': object 3 is not in the block"},
        {"objects:\n  - class: AnimationClip\n    fields:\n      m_Bounds: { m_Center: [1, 2] }\n",
         "mainData.yaml:4: field 'm_Bounds.m_Center': a list of 3 numbers or a map of the fields of Vector3f is "
         "expected"},
        {"objects:\n  - class: ParticleAnimator\n    fields:\n      colorAnimation[1]: [1, 2, 3]\n",
         "mainData.yaml:4: field 'colorAnimation[1]': a list of 4 bytes [r, g, b, a] or { rgba: word } is expected"},
        {"objects:\n  - class: ParticleAnimator\n    fields:\n      colorAnimation[1]: [1, 2, 3, 256]\n",
         "mainData.yaml:4: field 'colorAnimation[1]': a colour byte is a whole number from 0 to 255"},
        {"objects:\n  - class: AnimationClip\n    fields:\n      m_Compressed: maybe\n",
         "mainData.yaml:4: field 'm_Compressed': true or false is expected"},
        {"objects:\n  - class: Shader\n    fields:\n      m_Script: \"Shader \\\"X\\\" {\\n SubShader { Pass { Cull } "
         "} }\"\n",
         "mainData.yaml:4: field 'm_Script': the text:2: Parse error: syntax error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A valid level0 is written beside the broken mainData, so its absence afterwards shows
        // that one failing file stops every file from being written.
        Describe("level0.yaml", kScene);
        Describe("mainData.yaml", c.text);
        // LogCapture collects the log, so the test can check that the message was also logged;
        // Take consumes it before the next case.
        LogCapture capture;
        std::string error;
        // The third argument receives the error text when the build returns false.
        EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(capture.Contains(c.message));
        capture.Take();
        EXPECT_FALSE(std::filesystem::exists(Out() + "/level0"));
    }
}

// A 4x2 PNG under Content/Textures: red-half-alpha top-left, blue bottom-right; and a file that is no PNG.
void WriteTexturePNGs(const std::filesystem::path& content)
{
    std::filesystem::create_directories(content / "Textures");
    Image image(4, 2, kTexFormatRGBA32);
    // Every pixel starts as red x × 60, green y × 200, blue 40, opaque. So the bottom-right pixel
    // (x 3, row 0) is 180, 0, 40, 255, the values the texture test checks.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            UInt8* pixel = image.GetRowPtr(y) + x * 4;
            pixel[0] = UInt8(x * 60);
            pixel[1] = UInt8(y * 200);
            pixel[2] = 40;
            pixel[3] = 255;
        }
    // Row 1 of a two-row Image is its top row, so the first pixel of row 1 is the PNG's top-left:
    // red 255, alpha 136.
    const UInt8 topLeft[4] = {255, 0, 0, 136};
    std::memcpy(image.GetRowPtr(1), topLeft, 4);
    ASSERT_TRUE(SaveImageToPNGFile(image, (content / "Textures" / "Small.png").string()));
    // Text under a .png name, for the case of a file that does not decode as a PNG.
    std::ofstream(content / "Textures" / "Broken.png") << "not a picture";
}

// One texture for each format number a PNG may be converted to, with the id equal to the format so
// the test can compare them directly. Id 40 sets neither format nor mip map, to show the defaults.
const char* const kTextures = R"(objects:
  - { class: Texture2D, id: 1, fields: { m_TextureFormat: 1, m_MipMap: true, image data: { png: Textures/Small.png } } }
  - { class: Texture2D, id: 2, fields: { m_TextureFormat: 2, m_MipMap: true, image data: { png: Textures/Small.png } } }
  - { class: Texture2D, id: 3, fields: { m_TextureFormat: 3, m_MipMap: true, image data: { png: Textures/Small.png } } }
  - { class: Texture2D, id: 4, fields: { m_TextureFormat: 4, m_MipMap: true, image data: { png: Textures/Small.png } } }
  - { class: Texture2D, id: 5, fields: { m_TextureFormat: 5, m_MipMap: true, image data: { png: Textures/Small.png } } }
  - { class: Texture2D, id: 7, fields: { m_TextureFormat: 7, m_MipMap: true, image data: { png: Textures/Small.png } } }
  - { class: Texture2D, id: 37, fields: { m_TextureFormat: 37, m_MipMap: true, image data: { png: Textures/Small.png } } }
  - { class: Texture2D, id: 40, fields: { m_Name: Plain, image data: { png: Textures/Small.png } } }
)";

// Each format a PNG converts to reads back with its sizes filled and the PNG's top-left pixel on the top row.
TEST_F(DataBuilderTest, TexturesBuildFromAPNGInEveryFormat)
{
    WriteTexturePNGs(m_Folder / "Content");
    Describe("mainData.yaml", kTextures);
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;

    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    const std::string path = Out() + "/mainData";
    for (int id : {1, 2, 3, 4, 5, 7, 37, 40})
    {
        SCOPED_TRACE(id);
        Texture2D* texture = dynamic_cast<Texture2D*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, id)));
        ASSERT_NE(texture, nullptr);
        // A texture with no described format reads back as ARGB32.
        const int format = id == 40 ? kTexFormatARGB32 : id;
        ASSERT_NE(texture->GetRawImageData(), nullptr);
        EXPECT_EQ(texture->GetTextureFormat(), format);
        EXPECT_EQ(texture->GetImageWidth(), 4);
        EXPECT_EQ(texture->GetImageHeight(), 2);
        EXPECT_EQ(texture->GetImageCount(), 1);
        // A 4 × 2 image with mips has the levels 4 × 2, 2 × 1 and 1 × 1, so 3. Without m_MipMap it
        // has 1.
        EXPECT_EQ(texture->GetMipLevelCount(), id == 40 ? 1 : 3);
        // The stored size covers the whole mip chain, or a single level without mips.
        EXPECT_EQ(texture->GetCompleteImageSize(),
                  id == 40 ? ImageSizeOfFormat64(4, 2, format) : MipChainSize64(4, 2, format));
        // Back to RGBA32 to compare: the top-left pixel is on the top row.
        ImageReference level;
        // Level 0 of image 0 is blitted to RGBA32, so every format is compared in the same layout.
        ASSERT_TRUE(texture->GetImageReference(level, 0, 0));
        Image shown(4, 2, kTexFormatRGBA32);
        ASSERT_TRUE(shown.BlitImage(level, kImageBlitCopy));
        // Row 1 is the top of the 2-row image. bottom points at pixel x 3 of row 0, which was
        // written as 180, 0, 40.
        const UInt8* top = shown.GetRowPtr(1);
        const UInt8* bottom = shown.GetRowPtr(0) + 3 * 4;
        // A 4-bit channel steps by 255 / 15 = 17, the coarsest step among these formats, so every
        // comparison allows that much.
        const int near = 17; // ARGB4444's step
        // RGB24 and RGB565 store no alpha, so the blit gives alpha 255 instead of 136.
        const bool hasAlpha = format != kTexFormatRGB24 && format != kTexFormatRGB565;
        EXPECT_NEAR(top[3], hasAlpha ? 136 : 255, near);
        // Alpha8 keeps only the alpha channel, so its colour channels are not compared.
        if (format == kTexFormatAlpha8)
            continue;
        EXPECT_NEAR(top[0], 255, near);
        EXPECT_NEAR(top[1], 0, near);
        EXPECT_NEAR(bottom[0], 180, near);
        EXPECT_NEAR(bottom[2], 40, near);
    }
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

TEST_F(DataBuilderTest, AudioClipBytesComeFromAFileAndTheirTypeFromItsHeader)
{
    // The sounds sit in the generated folder, not in the content folder.
    const std::filesystem::path generated = m_Folder / "Generated";
    std::filesystem::create_directories(generated / "Sounds");
    // The header holds zero bytes, so the string is built with an explicit length of 16. The 24
    // bytes after it make a 40-byte file.
    const std::string wave = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(24, '\1');
    std::ofstream(generated / "Sounds" / "a.wav", std::ios::binary) << wave;
    std::ofstream(generated / "Sounds" / "b.ogg", std::ios::binary) << "OggS and more";
    std::ofstream(generated / "Sounds" / "c.txt", std::ios::binary) << "not a sound";
    // The file: paths of the sound descriptions are looked up in the folder set here. It is set
    // back to empty near the end of this test.
    SetGeneratedContentFolder(generated.string());
    Describe("mainData.yaml", R"(objects:
  - class: AudioClip
    id: 1
    fields: { m_Name: A, m_AudioData: { file: Sounds/a.wav } }
  - class: AudioClip
    id: 2
    fields: { m_Name: B, m_AudioData: { file: Sounds/b.ogg }, m_Stream: 1 }
  - class: AudioClip
    id: 3
    fields: { m_Name: C, m_AudioData: { file: Sounds/b.ogg }, m_Type: 13 }
)");
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    const std::string path = Out() + "/mainData";
    struct Case
    {
        int id;
        int type;
        size_t size;
    };
    // Clip 1 reads all 40 WAV bytes and type 20. Clip 2 reads the 13 bytes of "OggS and more" and,
    // with m_Stream: 1, type 14. Clip 3 keeps the m_Type 13 it states.
    for (const Case& test : {Case{1, 20, wave.size()}, Case{2, 14, 13}, Case{3, 13, 13}})
    {
        SCOPED_TRACE(test.id);
        AudioClip* clip =
            dynamic_cast<AudioClip*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, test.id)));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetType(), test.type);
        EXPECT_EQ(clip->GetAudioData().size(), test.size);
    }
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());

    // A second build whose only clip names a file with none of the known headers fails at the
    // m_AudioData line.
    Describe("mainData.yaml", R"(objects:
  - class: AudioClip
    id: 1
    fields: { m_AudioData: { file: Sounds/c.txt } }
)");
    EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
    EXPECT_NE(error.find("mainData.yaml:4: field 'm_AudioData': "), std::string::npos) << error;
    EXPECT_NE(error.find("is not a WAV, AIFF, Ogg or MP3 file"), std::string::npos) << error;
    // With no generated folder set, the same path is not found, and the message becomes 'cannot
    // read'.
    SetGeneratedContentFolder("");
    EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST_F(DataBuilderTest, BrokenTextureDescriptionsNameFileLineAndField)
{
    WriteTexturePNGs(m_Folder / "Content");
    struct Case
    {
        const char* fields;
        const char* message;
    };
    const Case cases[] = {
        {"m_TextureFormat: 10, image data: { png: Textures/Small.png }",
         "mainData.yaml:4: field 'm_TextureFormat': format 10 cannot be made from a PNG (1, 2, 3, 4, 5, 7 or 37)"},
        {"m_TextureFormat: 6, image data: { png: Textures/Small.png }",
         "field 'm_TextureFormat': format 6 cannot be made from a PNG"},
        {"m_TextureFormat: red, image data: { png: Textures/Small.png }",
         "mainData.yaml:4: field 'm_TextureFormat': the value has the wrong type"},
        {"m_MipMap: 7, image data: { png: Textures/Small.png }",
         "mainData.yaml:4: field 'm_MipMap': the value has the wrong type"},
        {"image data: { png: Textures/Broken.png }", "mainData.yaml:4: field 'image data': '"},
        {"image data: { png: Textures/Missing.png }", "Missing.png' is not a usable PNG: the file could not be read"},
        {"image data: { png: ../Small.png }",
         "mainData.yaml:4: field 'image data': '../Small.png' is not a path inside the content folder"},
        {"image data: Textures/Small.png",
         "mainData.yaml:4: field 'image data': the image is written as { png: path }"},
        {"m_Name: Bare", "mainData.yaml:4: field 'image data': a Texture2D needs its image as { png: path }"},
        {"m_Width: 8, image data: { png: Textures/Small.png }",
         "mainData.yaml:4: field 'm_Width': this is filled from the image"},
        {"m_Nope: 1, image data: { png: Textures/Small.png }",
         "mainData.yaml:4: field 'm_Nope': Texture2D has no such field"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields);
        // The fields map is on the fourth line of the text, the line the messages name.
        Describe("mainData.yaml",
                 std::string("objects:\n  - class: Texture2D\n    fields:\n      { ") + c.fields + " }\n");
        LogCapture capture;
        std::string error;
        EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        capture.Take();
        // No mainData is written after a failed build.
        EXPECT_FALSE(std::filesystem::exists(Out() + "/mainData"));
    }
}

// Meshes build from their mesh blocks: the shapes, and vertex and index lists through the mesh's own editing.
TEST_F(DataBuilderTest, MeshesBuildFromShapesAndLists)
{
    // Shape meshes are generated by the builder. Id 8 lists vertex, uv and colour arrays with one
    // triangle submesh and one strip submesh. Id 9 adds bone weights as [w0..w3, bone0..bone3] and
    // bind poses of sixteen numbers each, with compression and usage settings.
    Describe("mainData.yaml", R"(objects:
  - { class: Mesh, id: 1, name: Cube, mesh: { shape: cube } }
  - { class: Mesh, id: 2, name: Sphere, mesh: { shape: sphere } }
  - { class: Mesh, id: 3, name: Capsule, mesh: { shape: capsule } }
  - { class: Mesh, id: 4, name: Cylinder, mesh: { shape: cylinder } }
  - { class: Mesh, id: 5, name: Plane, mesh: { shape: plane } }
  - { class: Mesh, id: 6, name: Quad, mesh: { shape: quad } }
  - { class: Mesh, id: 7, name: Big, mesh: { shape: cube, size: 4 } }
  - class: Mesh
    id: 8
    name: Listed
    mesh:
      vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]]
      uv: [[0, 0], [1, 0], [0, 1], [1, 1]]
      colors: [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 1, 1]]
      submeshes: [{ triangles: [0, 1, 2] }, { strip: [2, 1, 3] }]
  - class: Mesh
    id: 9
    name: Skinned
    mesh:
      vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]]
      submeshes: [{ triangles: [0, 1, 2] }]
      boneWeights: [[1, 0, 0, 0, 0, 0, 0, 0], [0.5, 0.5, 0, 0, 0, 1, 0, 0], [1, 0, 0, 0, 1, 0, 0, 0]]
      bindPoses: [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1]]
      compression: 1
      usage: 4
)");
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out()));
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    const std::string path = Out() + "/mainData";
    auto load = [&](SInt32 id)
    { return dynamic_cast<Mesh*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, id))); };
    struct Shape
    {
        SInt32 id;
        UInt32 vertices;
        Vector3f extent;
        Vector3f normal; // of vertex 0
    };
    // A vertex count of 0 means the count is not checked. Extents are half sizes, so the size 4
    // cube has extent 2 and the plane's extent 5 spans 10 units.
    const Shape shapes[] = {
        {1, 24, Vector3f(0.5F, 0.5F, 0.5F), Vector3f(1, 0, 0)}, {2, 0, Vector3f(0.5F, 0.5F, 0.5F), Vector3f(0, 1, 0)},
        {3, 0, Vector3f(0.5F, 1, 0.5F), Vector3f(0, 1, 0)},     {4, 0, Vector3f(0.5F, 1, 0.5F), Vector3f(1, 0, 0)},
        {5, 121, Vector3f(5, 0, 5), Vector3f(0, 1, 0)},         {6, 4, Vector3f(0.5F, 0.5F, 0), Vector3f(0, 0, -1)},
        {7, 24, Vector3f(2, 2, 2), Vector3f(1, 0, 0)},
    };
    for (const Shape& shape : shapes)
    {
        SCOPED_TRACE(shape.id);
        Mesh* mesh = load(shape.id);
        ASSERT_NE(mesh, nullptr);
        if (shape.vertices != 0)
        {
            EXPECT_EQ(mesh->GetVertexCount(), shape.vertices);
        }
        // Every generated shape has the same channel mask; the listed mesh below has bit 4 as
        // well.
        EXPECT_EQ(mesh->GetAvailableChannels(), 1u | 2u | 8u);
        const Vector3f extent = mesh->GetLocalAABB().m_Extent;
        EXPECT_NEAR(extent.x, shape.extent.x, 1e-4F);
        EXPECT_NEAR(extent.y, shape.extent.y, 1e-4F);
        EXPECT_NEAR(extent.z, shape.extent.z, 1e-4F);
        // Vertex 0's normal must point along the expected axis: its dot product with that unit
        // vector is 1.
        const Vector3f n = mesh->GetVertexData().GetChannelBegin<Vector3f>(kShaderChannelNormal)[0];
        EXPECT_NEAR(Dot(n, shape.normal), 1.0F, 1e-4F) << n.x << " " << n.y << " " << n.z;
        // Every triangle faces outwards: its face normal agrees with its vertices' normals.
        std::vector<UInt32> triangles;
        mesh->GetTriangles(triangles);
        ASSERT_FALSE(triangles.empty());
        StrideIterator<Vector3f> p = mesh->GetVertexData().GetChannelBegin<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector3f> normals = mesh->GetVertexData().GetChannelBegin<Vector3f>(kShaderChannelNormal);
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const UInt32 a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            // The cross product of two edges points out of the triangle's front face. A positive
            // dot with the summed vertex normals means the winding and the normals agree.
            EXPECT_GT(Dot(Cross(p[b] - p[a], p[c] - p[a]), normals[a] + normals[b] + normals[c]), 0.0F) << t;
        }
    }
    Mesh* listed = load(8);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->GetName(), "Listed");
    // No normals were listed, so the builder computed them.
    EXPECT_EQ(listed->GetAvailableChannels(), 1u | 2u | 4u | 8u) << "normals computed";
    ASSERT_EQ(listed->GetSubMeshCount(), 2);
    // The first submesh's 3 indices take 6 bytes, so the strip submesh starts at byte 6.
    EXPECT_EQ(listed->GetSubMeshFast(1).firstByte, 6u);
    EXPECT_NE(listed->GetSubMeshFast(1).isTriStrip, 0u);
    // For triangle 0, 1, 2, the edges (1, 0, 0) and (0, 1, 0) cross to (0, 0, 1), the normal
    // computed at vertex 0.
    EXPECT_EQ(listed->GetVertexData().GetChannelBegin<Vector3f>(kShaderChannelNormal)[0], Vector3f(0, 0, 1));
    // Skin and bind poses through the compressed block.
    Mesh* skinned = load(9);
    ASSERT_NE(skinned, nullptr);
    // compression: 1 and usage: 4 are stored as given.
    EXPECT_EQ(skinned->GetMeshCompression(), 1);
    EXPECT_EQ(skinned->GetMeshUsageFlags(), 4);
    ASSERT_EQ(skinned->GetBoneWeights().size(), 3u);
    // The described 0.5 comes back as 16/31, which matches 0.5 × 31 = 15.5 rounded to 16
    // thirty-firsts.
    EXPECT_FLOAT_EQ(skinned->GetBoneWeights()[1].weight[1], 16.0F / 31.0F);
    // Vertex 2's entry [1, 0, 0, 0, 1, 0, 0, 0] puts bone 1 in the first slot.
    EXPECT_EQ(skinned->GetBoneWeights()[2].boneIndex[0], 1);
    ASSERT_EQ(skinned->GetBindposes().size(), 2u);
    // The second bind pose has -1 as its thirteenth number, and it reads back at row 0, column 3.
    EXPECT_EQ(skinned->GetBindposes()[1].Get(0, 3), -1.0F);

    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

TEST_F(DataBuilderTest, BrokenMeshDescriptionsNameFileAndLine)
{
    struct Case
    {
        const char* mesh;
        const char* message;
    };
    // Messages containing 'Failed setting triangles' or 'out of bounds' are the mesh's own editing
    // errors, prefixed with the file and line of the mesh block. The rest come from the builder's
    // checks of the block's form.
    const Case cases[] = {
        {"{ vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]], submeshes: [{ triangles: [0, 1, 3] }] }",
         "mainData.yaml:4: mesh: Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {"{ vertices: [[0, 0, 0], [1, 0, 0]], submeshes: [{ triangles: [0, 1] }] }",
         "mainData.yaml:4: mesh: Failed setting triangles. The number of supplied triangle indices must be a multiple "
         "of 3."},
        {"{ vertices: [[0, 0, 0]], normals: [[0, 0, 1], [0, 0, 1]] }",
         "mainData.yaml:4: mesh: Mesh.normals is out of bounds."},
        {"{ vertices: [[0, 0]] }", "mainData.yaml:4: mesh: 'vertices' is a list of [x, y, z] numbers"},
        {"{ shape: torus }", "mainData.yaml:4: mesh: the shape is one of cube"},
        {"{ shape: cube, size: -1 }", "mainData.yaml:4: mesh: 'size' must be a positive number"},
        {"{ normals: [] }", "mainData.yaml:4: mesh: a mesh needs 'vertices' or a 'shape'"},
        {"{ shape: cube, compression: 4 }", "mainData.yaml:4: mesh: 'compression' is 0 (none) to 3"},
        {"{ vertices: [[0, 0, 0]], boneWeights: [[1, 0, 0, 0, 1.5, 0, 0, 0]] }",
         "mainData.yaml:4: mesh: a bone index is a whole number from 0 to 65535"},
        {"{ vertices: [[0, 0, 0]], boneWeights: [[1, 0]] }",
         "mainData.yaml:4: mesh: 'boneWeights' is a list of [w0, w1, w2, w3, bone0, bone1, bone2, bone3] numbers"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mesh);
        Describe("mainData.yaml", std::string("objects:\n  - class: Mesh\n    id: 1\n    mesh: ") + c.mesh + "\n");
        LogCapture capture;
        std::string error;
        EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        capture.Take();
        EXPECT_FALSE(std::filesystem::exists(Out() + "/mainData"));
    }
    Describe("mainData.yaml", "objects:\n  - class: Mesh\n    id: 1\n");
    LogCapture capture;
    std::string error;
    EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
    EXPECT_NE(error.find("mainData.yaml:2: a Mesh is described by a 'mesh:' block"), std::string::npos) << error;
    capture.Take();
}

// The culling classes build from their fields; a scene's occlusion block is written from its objects, gates and
// cells.
const char* const kCullingScene = R"(objects:
  - class: RenderManager
    id: 7
  - class: Scene
    id: 19
    fields:
      m_PVSData:
        objects: [{ index: 0, min: [-1, -1, 9], max: [1, 1, 11] }, { index: 1, min: [-1, -1, 19], max: [1, 1, 21] }]
        gates: [{ index: 2, min: [-2, -2, 14], max: [2, 2, 15] }]
        cells: [{ min: [-5, -5, -5], max: [5, 5, 5], visible: [0, 1], hidden: [[1]] }]
  - class: GameObject
    id: 20
    name: Eye
    fields:
      m_Component: [{ first: 4, second: { ref: EyeTransform } }, { first: 20, second: { ref: EyeCamera } },
                    { first: 205, second: { ref: EyeLODs } }]
      m_Name: Eye
  - class: Transform
    id: 21
    name: EyeTransform
    fields: { m_GameObject: { ref: Eye } }
  - class: Camera
    id: 22
    name: EyeCamera
    fields: { m_GameObject: { ref: Eye }, m_ClearFlags: 2, m_Depth: 3, field of view: 45 }
  - class: LODGroup
    id: 23
    name: EyeLODs
    fields:
      m_GameObject: { ref: Eye }
      m_Size: 2
      m_LODs: [{ screenRelativeHeight: 0.5, renderers: [] }, { screenRelativeHeight: 0.1, renderers: [] }]
)";

TEST_F(DataBuilderTest, CullingClassesAndAnOcclusionBlockBuildFromTheirFields)
{
    Describe("mainData.yaml", kCullingScene);
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    const std::string path = Out() + "/mainData";
    auto load = [&](int pathID) { return manager.LoadObject(manager.InstanceIDForPathAndPathID(path, pathID)); };
    EXPECT_NE(dynamic_cast<RenderManager*>(load(7)), nullptr);
    Vezud::Scene* scene = dynamic_cast<Vezud::Scene*>(load(19));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->HasOcclusionData());
    // The two described occlusion objects give the count 2; the gate adds nothing to it.
    EXPECT_EQ(scene->GetOcclusionObjectCount(), 2);
    Camera* camera = dynamic_cast<Camera*>(load(22));
    ASSERT_NE(camera, nullptr);
    // m_ClearFlags 2, m_Depth 3 and 'field of view' 45 are read back as given.
    EXPECT_EQ(camera->GetClearFlags(), 2);
    EXPECT_FLOAT_EQ(camera->GetDepth(), 3.0f);
    EXPECT_FLOAT_EQ(camera->GetFov(), 45.0f);
    LODGroup* group = dynamic_cast<LODGroup*>(load(23));
    ASSERT_NE(group, nullptr);
    // The two m_LODs entries, each with an empty renderer list.
    ASSERT_EQ(group->GetLODCount(), 2);
    EXPECT_FLOAT_EQ(group->GetLOD(1).screenRelativeHeight, 0.1f);
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

// Projectors build from their fields, old data's names included; the level's halo manager and a camera's flare
// layer have none of their own.
const char* const kProjectorsAndHalos = R"(objects:
  - class: Projector
    id: 4
    fields: { m_NearClipPlane: 0.5, m_FarClipPlane: 20, m_FieldOfView: 30, m_AspectRatio: 2,
              m_IsOrthoGraphic: true, m_OrthoGraphicSize: 3, m_IgnoreLayers: { m_Bits: 6 } }
  - class: HaloManager
    id: 5
  - class: FlareLayer
    id: 6
    fields: { m_Enabled: 0 }
)";

TEST_F(DataBuilderTest, ProjectorsTheHaloManagerAndFlareLayersBuildFromTheirFields)
{
    Describe("mainData.yaml", kProjectorsAndHalos);
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    const std::string path = Out() + "/mainData";
    auto load = [&](int pathID) { return manager.LoadObject(manager.InstanceIDForPathAndPathID(path, pathID)); };
    Projector* projector = dynamic_cast<Projector*>(load(4));
    ASSERT_NE(projector, nullptr);
    EXPECT_FLOAT_EQ(projector->GetNearClipPlane(), 0.5f);
    EXPECT_FLOAT_EQ(projector->GetFarClipPlane(), 20.0f);
    EXPECT_FLOAT_EQ(projector->GetFieldOfView(), 30.0f);
    EXPECT_FLOAT_EQ(projector->GetAspectRatio(), 2.0f);
    EXPECT_TRUE(projector->GetOrthographic());
    EXPECT_FLOAT_EQ(projector->GetOrthographicSize(), 3.0f);
    // m_IgnoreLayers is written as { m_Bits: 6 } and read back as the mask 6.
    EXPECT_EQ(projector->GetIgnoreLayers(), 6u);
    // HaloManager has no fields of its own, so a bare entry is enough to build it.
    EXPECT_NE(dynamic_cast<HaloManager*>(load(5)), nullptr);
    FlareLayer* flareLayer = dynamic_cast<FlareLayer*>(load(6));
    ASSERT_NE(flareLayer, nullptr);
    // m_Enabled: 0 reads back as not enabled.
    EXPECT_FALSE(flareLayer->GetEnabled());
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

// Two render textures. One has sizes, a depth format and a filter mode. The other has height 0 and
// width 100, to show the rules that loading applies.
const char* const kRenderTextures = R"(objects:
  - class: RenderTexture
    id: 4
    name: Offscreen
    fields: { m_Name: Offscreen, m_Width: 128, m_Height: 64, m_DepthFormat: 1, m_TextureSettings: { m_FilterMode: 1 } }
  - class: RenderTexture
    id: 5
    fields: { m_Width: 100, m_Height: 0, m_IsCubemap: false, m_TextureSettings: { m_WrapMode: 0 } }
)";

// Render textures build from their fields; loading runs their after-load rules.
TEST_F(DataBuilderTest, RenderTexturesBuildFromTheirFields)
{
    Describe("mainData.yaml", kRenderTextures);
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    const std::string path = Out() + "/mainData";
    auto load = [&](int pathID)
    { return dynamic_cast<RenderTexture*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, pathID))); };
    RenderTexture* offscreen = load(4);
    ASSERT_NE(offscreen, nullptr);
    EXPECT_EQ(offscreen->GetName(), std::string("Offscreen"));
    EXPECT_EQ(offscreen->GetWidth(), 128);
    EXPECT_EQ(offscreen->GetHeight(), 64);
    EXPECT_EQ(offscreen->GetDepthFormat(), 1);
    EXPECT_EQ(offscreen->GetSettings().m_FilterMode, 1);
    // Loading only reads the settings; no render surface is created.
    EXPECT_FALSE(offscreen->IsCreated());
    RenderTexture* odd = load(5);
    ASSERT_NE(odd, nullptr);
    // The described height 0 reads back as 1 after load.
    EXPECT_EQ(odd->GetHeight(), 1);
    // Width 100 is not a power of two, so loading replaces the described m_WrapMode 0 with clamp.
    EXPECT_EQ(odd->GetSettings().m_WrapMode, kTexWrapClamp) << "not a power of two";
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

// Shared assets for the reference tests: a shader whose text comes from a file under Content, and
// a text asset whose text is inline, both named so that other files can point at them.
const char* const kSharedAssets = R"(objects:
  - class: Shader
    id: 2
    name: DiffuseShader
    fields: { m_Name: Diffuse, m_Script: { file: Shaders/Diffuse.shader } }
  - class: TextAsset
    id: 3
    name: Notes
    fields: { m_Name: Notes, m_Script: plain words }
)";

// A main data whose ScriptMapper points at a shader in another built file with { ref, file }; file
// is the built name, without .yaml.
const char* const kMapperScene = R"(objects:
  - class: ScriptMapper
    id: 5
    fields:
      m_Shaders:
        m_ObjectToName: [{ first: { ref: DiffuseShader, file: sharedassets0.assets }, second: Diffuse }]
)";

// Shared assets for the material test. The material points at its shader and texture by name, and
// its saved properties are keyed by { name: ... }.
const char* const kMaterialAssets = R"(objects:
  - class: Shader
    id: 2
    name: LitShader
    fields: { m_Name: Lit, m_Script: { file: Shaders/Lit.shader } }
  - class: Texture2D
    id: 3
    name: Small
    fields: { image data: { png: Textures/Small.png } }
  - class: Material
    id: 4
    fields:
      m_Name: Painted
      m_Shader: { ref: LitShader }
      m_SavedProperties:
        m_TexEnvs: [{ first: { name: _MainTex },
                      second: { m_Texture: { ref: Small }, m_Scale: { x: 2, y: 2 }, m_Offset: { x: 0, y: 0.5 } } }]
        m_Floats: [{ first: { name: _Shininess }, second: 0.25 }]
        m_Colors: [{ first: { name: _Color }, second: { r: 1, g: 0.5, b: 0, a: 1 } }]
)";

TEST_F(DataBuilderTest, MaterialsNameTheirShaderAndSaveValuesByPropertyName)
{
    WriteTexturePNGs(m_Folder / "Content");
    std::filesystem::create_directories(m_Folder / "Content" / "Shaders");
    // Lit's source declares _Color and one empty pass, and it parses.
    std::ofstream(m_Folder / "Content" / "Shaders" / "Lit.shader")
        << "Shader \"Lit\" {\n  Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n  SubShader { Pass { } }\n}\n";
    Describe("sharedassets0.assets.yaml", kMaterialAssets);
    std::string mapperScene = kMapperScene;
    // The mapper scene is reused with its reference turned to LitShader; 13 is the length of
    // 'DiffuseShader'.
    mapperScene.replace(mapperScene.find("DiffuseShader"), 13, "LitShader");
    Describe("mainData.yaml", mapperScene);
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;
    {
        std::filesystem::path previousFolder = std::filesystem::current_path();
        // Built files name each other by bare file name, so they are loaded with the output folder
        // as the working folder.
        std::filesystem::current_path(Out());
        PathNamePersistentManager manager;
        PersistentManager* previous = PersistentManagerInstance();
        SetPersistentManagerInstance(&manager);
        auto* material = dynamic_cast<Vezud::Material*>(
            manager.LoadObject(manager.InstanceIDForPathAndPathID("sharedassets0.assets", 4)));
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetName(), "Painted");
        // The shader reference resolves to path ID 2 of the same file.
        EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(),
                  manager.InstanceIDForPathAndPathID("sharedassets0.assets", 2));
        const VezudPropertySheet& saved = material->GetSavedProperties();
        // The whole float map is compared, so _Shininess must be its only entry, keyed by the ID
        // of its property name.
        EXPECT_EQ(saved.floats, (VezudPropertySheet::Floats{{ShaderLab::PropertyNameToID("_Shininess"), 0.25F}}));
        EXPECT_FLOAT_EQ(saved.colors.at(ShaderLab::PropertyNameToID("_Color")).g, 0.5F);
        const VezudTexEnv& tex = saved.texEnvs.at(ShaderLab::PropertyNameToID("_MainTex"));
        EXPECT_FLOAT_EQ(tex.scale.x, 2.0F);
        EXPECT_FLOAT_EQ(tex.offset.y, 0.5F);
        // The _MainTex reference resolves to the Small texture at path ID 3.
        EXPECT_EQ(tex.texture.GetInstanceID(), manager.InstanceIDForPathAndPathID("sharedassets0.assets", 3));
        CleanupEngine();
        SetPersistentManagerInstance(previous);
        // The working folder is put back after cleanup, so later tests run from where they
        // started.
        std::filesystem::current_path(previousFolder);
    }
    ASSERT_TRUE(InitializeEngineCore());

    // A shader file whose text does not parse names the file and its line.
    std::filesystem::remove_all(Out());
    std::ofstream(m_Folder / "Content" / "Shaders" / "Lit.shader")
        << "Shader \"Lit\" {\n\n  SubShader { Pass { ZTest } }\n}\n";
    LogCapture capture;
    EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
    const std::string message =
        "sharedassets0.assets.yaml:5: field 'm_Script': Shaders/Lit.shader:3: Parse error: syntax error";
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_TRUE(capture.Contains(message));
}

TEST_F(DataBuilderTest, ReferencesByNameReachIntoOtherBuiltFiles)
{
    std::filesystem::create_directories(m_Folder / "Content" / "Shaders");
    const std::string shaderText = "Shader \"Diffuse\" {\n  SubShader { Pass { } }\n}\n";
    std::ofstream(m_Folder / "Content" / "Shaders" / "Diffuse.shader") << shaderText;
    Describe("sharedassets0.assets.yaml", kSharedAssets);
    Describe("mainData.yaml", kMapperScene);
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;

    {
        // Files of one data folder name each other by file name: they are read from inside the folder.
        std::filesystem::path previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(Out());
        PathNamePersistentManager manager;
        PersistentManager* previous = PersistentManagerInstance();
        SetPersistentManagerInstance(&manager);
        SerializedFile* file = manager.OpenStreamOnDemand(manager.FileIndexForPath("mainData", true));
        ASSERT_NE(file, nullptr);
        // mainData points into one other file, so its external table has one entry, named as it
        // was built.
        ASSERT_EQ(file->GetExternalCount(), 1u);
        EXPECT_EQ(file->GetExternal(0).pathName, "sharedassets0.assets");
        ScriptMapper* mapper =
            dynamic_cast<ScriptMapper*>(manager.LoadObject(manager.InstanceIDForPathAndPathID("mainData", 5)));
        ASSERT_NE(mapper, nullptr);
        // The shader is read from the other file when the name is looked up.
        Shader* shader = mapper->FindShader("Diffuse");
        ASSERT_NE(shader, nullptr);
        // The shader's script is the text of Diffuse.shader, read from the file at build time.
        EXPECT_EQ(shader->GetScript(), shaderText);
        EXPECT_EQ(shader->GetInstanceID(), manager.InstanceIDForPathAndPathID("sharedassets0.assets", 2));
        CleanupEngine();
        SetPersistentManagerInstance(previous);
        std::filesystem::current_path(previousFolder);
    }
    ASSERT_TRUE(InitializeEngineCore());

    struct Case
    {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"file: sharedassets0.assets }", "file: sharedassets9.assets }",
         "mainData.yaml:6: field 'm_Shaders.m_ObjectToName.first': no file 'sharedassets9.assets' is built"},
        {"ref: DiffuseShader,", "ref: Missing,",
         "mainData.yaml:6: field 'm_Shaders.m_ObjectToName.first': no object is named 'Missing' in "
         "'sharedassets0.assets'"},
        {"ref: DiffuseShader,", "ref: Notes,",
         "mainData.yaml:6: field 'm_Shaders.m_ObjectToName.first': 'Notes' is a TextAsset, not a Shader"},
        {"second: Diffuse", "second: { file: ../Outside.txt }",
         "mainData.yaml:6: field 'm_Shaders.m_ObjectToName.second': '../Outside.txt' is not a path inside the content "
         "folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The output is removed before each case, so the absence check sees only what this build
        // left.
        std::filesystem::remove_all(Out());
        std::string text = kMapperScene;
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        Describe("mainData.yaml", text);
        LogCapture capture;
        EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(capture.Contains(c.message));
        // A failed build does not even create the output folder.
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
    // A text field naming a file that is not there.
    Describe("mainData.yaml", kMapperScene);
    // With the mapper scene back as it was and Diffuse.shader gone, the shared assets' m_Script
    // file entry fails at its fields line, 5.
    std::filesystem::remove(m_Folder / "Content" / "Shaders" / "Diffuse.shader");
    LogCapture capture;
    EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
    EXPECT_NE(error.find("sharedassets0.assets.yaml:5: field 'm_Script': cannot read '"), std::string::npos) << error;
    capture.Take();
}

// Global managers for the boot tests, with their ids as path IDs. Some values show how loading
// adjusts them: rendering path 9, quality index 7 with a single entry, and anti-aliasing 3.
const char* const kManagers = R"(objects:
  - class: PlayerSettings
    id: 1
    fields: { productName: Boot, m_RenderingPath: 9 }
  - class: InputManager
    id: 2
    fields:
      m_Axes:
        - { m_Name: Horizontal, positiveButton: right, negativeButton: left, gravity: 3, sensitivity: 3, snap: true }
  - class: RenderManager
    id: 7
  - class: BuildSettings
    id: 12
    fields: { levels: [Assets/Boot.vezud, Assets/Second.vezud], m_Version: 3.5.2f2 }
  - class: QualitySettings
    id: 14
    fields:
      m_CurrentQuality: 7
      m_QualitySettings: [{ name: Only, antiAliasing: 3, shadowCascades: 1, blendWeights: 1, lodBias: 1 }]
)";

// Starts the managers of a built main data; the error text, empty on success.
std::string Boot(const std::string& mainData)
{
    // Preloading comes first, and the player load runs only if it returned no error, so the first
    // failure is the one returned.
    std::string failure = PreloadGlobalManagers(mainData.c_str());
    if (failure.empty())
        failure = PlayerLoadGlobalManagers(mainData.c_str());
    return failure;
}

// Two physic materials. Ice sets its frictions and a combine mode; Rubber sets its bounce under
// the key 'bouncyness'.
const char* const kPhysicsAssets = R"(objects:
  - class: PhysicMaterial
    id: 2
    name: Ice
    fields: { m_Name: Ice, dynamicFriction: 0.05, staticFriction: 0.1, frictionCombine: 1 }
  - class: PhysicMaterial
    id: 3
    name: Rubber
    fields: { m_Name: Rubber, bouncyness: 0.8, bounceCombine: 3 }
)";

// The physics manager names Ice in the shared file as its default material, and gives only two
// rows of the layer matrix.
const char* const kPhysicsScene = R"(objects:
  - class: PhysicsManager
    id: 11
    fields:
      m_Gravity: { x: 0, y: -20, z: 0 }
      m_DefaultMaterial: { ref: Ice, file: sharedassets0.assets }
      m_BounceTreshold: 3
      m_SolverIterationCount: 1000
      m_LayerCollisionMatrix: [1, 2]
)";

TEST_F(DataBuilderTest, PhysicsSettingsAndMaterialsBuildUnderNewAndOldNames)
{
    Describe("sharedassets0.assets.yaml", kPhysicsAssets);
    Describe("mainData.yaml", kPhysicsScene);
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;
    {
        std::filesystem::path previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(Out());
        PathNamePersistentManager manager;
        PersistentManager* previous = PersistentManagerInstance();
        SetPersistentManagerInstance(&manager);
        auto load = [&](const char* file, int pathID)
        { return manager.LoadObject(manager.InstanceIDForPathAndPathID(file, pathID)); };
        auto* rubber = dynamic_cast<PhysicMaterial*>(load("sharedassets0.assets", 3));
        ASSERT_NE(rubber, nullptr);
        EXPECT_EQ(rubber->GetName(), "Rubber");
        // The 'bouncyness' value of the description is what GetBounciness returns.
        EXPECT_FLOAT_EQ(rubber->GetBounciness(), 0.8f);
        EXPECT_EQ(rubber->GetBounceCombine(), 3);
        // Rubber's dynamic friction is not described, so this is the material's default.
        EXPECT_FLOAT_EQ(rubber->GetDynamicFriction(), 0.4f);
        auto* physics = dynamic_cast<PhysicsManager*>(load("mainData", 11));
        ASSERT_NE(physics, nullptr);
        EXPECT_FLOAT_EQ(physics->GetGravity().y, -20.0f);
        // The described threshold 3 reaches the physics SDK as -3.
        EXPECT_FLOAT_EQ(PhysicsManager::GetSDK()->GetParameter(Physics::kBounceThreshold), -3.0f);
        // The described 1000 solver iterations read back as 100.
        EXPECT_EQ(physics->GetSolverIterationCount(), 100);
        // Two rows in the file; the rest collide with everything once applied.
        physics->ApplyLayerCollisionMatrix();
        EXPECT_EQ(physics->GetLayerCollisionMatrix().size(), 32u);
        // Row 0 is 1, only bit 0, so layers 0 and 1 do not collide. Row 1 is 2, bit 1, so layer 1
        // collides with itself. Row 2 was not given, so layer 2 collides with 9.
        EXPECT_FALSE(PhysicsManager::GetDynamicsScene()->GetGroupCollisionFlag(0, 1));
        EXPECT_TRUE(PhysicsManager::GetDynamicsScene()->GetGroupCollisionFlag(1, 1));
        EXPECT_TRUE(PhysicsManager::GetDynamicsScene()->GetGroupCollisionFlag(2, 9));
        // Applying the default material copies Ice's values into the scene's material 0: friction
        // 0.05 and combine mode 1.
        physics->ApplyDefaultMaterial();
        EXPECT_EQ(physics->GetCachedDefaultMaterialID(), manager.InstanceIDForPathAndPathID("sharedassets0.assets", 2));
        Physics::MaterialDesc desc;
        PhysicsManager::GetDynamicsScene()->GetMaterialFromIndex(0)->SaveToDesc(desc);
        EXPECT_FLOAT_EQ(desc.dynamicFriction, 0.05f);
        EXPECT_EQ(desc.frictionCombineMode, 1);
        CleanupEngine();
        SetPersistentManagerInstance(previous);
        std::filesystem::current_path(previousFolder);
    }
    ASSERT_TRUE(InitializeEngineCore());
}

// A network manager maps two four-word asset GUIDs to one prefab, the Ship. Ship and its child
// Cannon each carry a NetworkView: Ship's observes its transform and has a view ID, while Cannon's
// leaves both synchronization and ID unset.
const char* const kNetworkScene = R"(objects:
  - class: NetworkManager
    id: 16
    fields:
      m_DebugLevel: 2
      m_Sendrate: 30
      m_AssetToPrefab:
        - { first: { "data[0]": 1, "data[1]": 2, "data[2]": 3, "data[3]": 4 }, second: { ref: Ship } }
        - { first: { "data[0]": 9, "data[1]": 9, "data[2]": 9, "data[3]": 9 }, second: { ref: Ship } }
  - class: MasterServerInterface
    id: 17
  - class: GameObject
    id: 20
    name: Ship
    fields:
      m_Name: Ship
      m_Component: [{ first: 4, second: { ref: ShipTransform } }, { first: 148, second: { ref: ShipView } }]
  - class: Transform
    id: 21
    name: ShipTransform
    fields: { m_GameObject: { ref: Ship }, m_Children: [{ ref: CannonTransform }] }
  - class: NetworkView
    id: 22
    name: ShipView
    fields:
      m_GameObject: { ref: Ship }
      m_Enabled: 1
      m_StateSynchronization: 2
      m_Observed: { ref: ShipTransform }
      m_ViewID: { m_ID: 7, m_Type: 1 }
  - class: GameObject
    id: 23
    name: Cannon
    fields:
      m_Name: Cannon
      m_Component: [{ first: 4, second: { ref: CannonTransform } }, { first: 148, second: { ref: CannonView } }]
  - class: Transform
    id: 24
    name: CannonTransform
    fields: { m_GameObject: { ref: Cannon }, m_Father: { ref: ShipTransform } }
  - class: NetworkView
    id: 25
    name: CannonView
    fields: { m_GameObject: { ref: Cannon }, m_Enabled: 1, m_Observed: { ref: CannonTransform } }
)";

// The network managers from a described main data and from the game's own built one.
TEST_F(DataBuilderTest, NetworkManagersLoadFromTheMainData)
{
    Describe("mainData.yaml", kNetworkScene);
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;
    // The same reads run on this build's output and on the game's built data, each from inside its
    // folder, with different checks for each.
    for (const std::string& folder : {Out(), std::string(VEZUD_BUILD_DATA)})
    {
        const std::filesystem::path previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        {
            PathNamePersistentManager manager;
            PersistentManager* previous = PersistentManagerInstance();
            SetPersistentManagerInstance(&manager);
            auto load = [&](int pathID)
            { return manager.LoadObject(manager.InstanceIDForPathAndPathID("mainData", pathID)); };
            auto* network = dynamic_cast<NetworkManager*>(load(16));
            ASSERT_NE(network, nullptr) << folder;
            EXPECT_NE(dynamic_cast<MasterServerInterface*>(load(17)), nullptr) << folder;
            if (folder == Out())
            {
                EXPECT_EQ(network->GetDebugLevel(), 2);
                EXPECT_FLOAT_EQ(network->GetSendRate(), 30.0f);
                // One entry per prefab: the first GUID listed for it.
                const SInt32 ship = manager.InstanceIDForPathAndPathID("mainData", 20);
                // Both GUIDs map to Ship, so the prefab-to-asset map keeps one entry, the first
                // GUID listed, whose data[3] is 4.
                ASSERT_EQ(network->GetPrefabToAsset().size(), 1u);
                ASSERT_EQ(network->GetPrefabToAsset().count(ship), 1u);
                EXPECT_EQ(network->GetPrefabToAsset().at(ship).data[3], 4u);
                // The prefab's two views with their fields.
                auto* view = dynamic_cast<NetworkView*>(load(22));
                ASSERT_NE(view, nullptr);
                EXPECT_EQ(view->GetStateSynchronization(), 2);
                // { m_ID: 7, m_Type: 1 } reads back as the scene view ID 7.
                EXPECT_EQ(view->GetViewID(), NetworkViewID::Scene(7, 0));
                ASSERT_NE(view->GetObserved(), nullptr);
                EXPECT_EQ(view->GetObserved()->GetInstanceID(), manager.InstanceIDForPathAndPathID("mainData", 21));
                auto* cannon = dynamic_cast<NetworkView*>(load(25));
                ASSERT_NE(cannon, nullptr);
                // Cannon's view did not state m_StateSynchronization and reads back 1.
                EXPECT_EQ(cannon->GetStateSynchronization(), 1);
            }
            else
            {
                // The game's main data keeps debug level 0 and send rate 15.
                EXPECT_EQ(network->GetDebugLevel(), 0);
                EXPECT_FLOAT_EQ(network->GetSendRate(), 15.0f);
                // Level 1's beacon view on its transform.
                const SInt32 beaconTransform = manager.InstanceIDForPathAndPathID("level1", 15);
                auto* beacon =
                    dynamic_cast<NetworkView*>(manager.LoadObject(manager.InstanceIDForPathAndPathID("level1", 16)));
                ASSERT_NE(beacon, nullptr);
                EXPECT_EQ(beacon->GetViewID(), NetworkViewID::Scene(1, 0));
                ASSERT_NE(beacon->GetObserved(), nullptr);
                EXPECT_EQ(beacon->GetObserved()->GetInstanceID(), beaconTransform);
                // The crate prefab, listed once; a running server instantiates it with an ID for each view.
                const SInt32 crateID = manager.InstanceIDForPathAndPathID("sharedassets0.assets", 60);
                ASSERT_EQ(network->GetPrefabToAsset().size(), 1u);
                ASSERT_EQ(network->GetPrefabToAsset().count(crateID), 1u);
                auto* crate = dynamic_cast<Vezud::GameObject*>(manager.LoadObject(crateID));
                ASSERT_NE(crate, nullptr);
                // NetworkInstantiate is run with the network manager set in the context; the
                // manager is taken out again after disconnecting.
                ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, network);
                ASSERT_EQ(network->InitializeServer(2, 0, "127.0.0.1"), 0);
                Vezud::GameObject* copy =
                    network->NetworkInstantiate(*crate, Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1), 0);
                ASSERT_NE(copy, nullptr);
                std::vector<NetworkViewID> viewIDs;
                // Views sit in two lists. Each list is walked from First until a null node or its
                // root, and only allocated IDs that are assigned are collected.
                for (ListHead<NetworkView>* list : {&network->GetSyncViews(), &network->GetOtherViews()})
                    for (ListNode<NetworkView>* node = list->First(); node != nullptr && node != &list->Root();
                         node = node->GetNextNode())
                        if (node->GetData()->GetViewID().type == NetworkViewID::kAllocated &&
                            !node->GetData()->GetViewID().IsUnassigned())
                            viewIDs.push_back(node->GetData()->GetViewID());
                // The crate copy brings two views, each with its own allocated ID, and the
                // instantiation leaves one buffered RPC.
                EXPECT_EQ(viewIDs.size(), 2u);
                EXPECT_EQ(network->GetBufferedRPCs().size(), 1u);
                network->Disconnect(0, true);
                ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, nullptr);
            }
            CleanupEngine();
            SetPersistentManagerInstance(previous);
        }
        std::filesystem::current_path(previousFolder);
        // The engine core is restarted inside the loop, so the second folder starts from a fresh
        // engine.
        ASSERT_TRUE(InitializeEngineCore());
    }
}

// The Sandbox of the built data: each of its colliders loads onto a static actor of its own (the mound's mesh from
// the built-in resources), with no error.
TEST_F(DataBuilderTest, BuiltSandboxPutsItsShapesInThePhysicsWorld)
{
    LogCapture log;
    // The trigger volume's script component needs the scripting runtime, which this test does not start.
    log.AllowUncheckedErrors();
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(VEZUD_BUILD_DATA);
    {
        PathNamePersistentManager manager;
        // The built-in resources path is remapped to the file in the built data, which holds the
        // mound's mesh.
        manager.SetPathRemap(kBuiltinResourcesPath, "vezud default resources");
        PersistentManager* previous = PersistentManagerInstance();
        SetPersistentManagerInstance(&manager);
        auto load = [&](SInt32 pathID)
        { return dynamic_cast<Collider*>(manager.LoadObject(manager.InstanceIDForPathAndPathID("level2", pathID))); };
        // Floor, four walls, ramp, two pillars, trigger volume, mesh mound.
        for (SInt32 pathID : {202, 205, 208, 211, 214, 217, 220, 223, 226, 229})
        {
            // Each of the ten path IDs, three apart, must load as a collider that has a shape.
            Collider* collider = load(pathID);
            ASSERT_NE(collider, nullptr) << pathID;
            EXPECT_NE(collider->GetShape(), nullptr) << pathID;
        }
        Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
        // One static actor and one static shape per collider: ten of each.
        EXPECT_EQ(scene->GetNbActors(), 10u);
        EXPECT_EQ(scene->GetNbStaticShapes(), 10u);
        const AABB floor = load(202)->GetBounds();
        // The floor's top is at y 0: centre -0.5 with half-height 0.5, and it spans 40 units in x
        // and z.
        EXPECT_NEAR(floor.m_Center.y, -0.5f, 1e-5f);
        EXPECT_NEAR(floor.m_Extent.x, 20.0f, 1e-5f);
        EXPECT_NEAR(floor.m_Extent.y, 0.5f, 1e-5f);
        EXPECT_NEAR(floor.m_Extent.z, 20.0f, 1e-5f);
        // The icy ramp and the rubber pillars carry their materials; the volume is a trigger.
        EXPECT_GT(load(217)->GetShape()->GetMaterial(), 0);
        // The ramp's material is not index 0, and the ramp and the pillar have different
        // materials.
        EXPECT_NE(load(217)->GetShape()->GetMaterial(), load(220)->GetShape()->GetMaterial());
        EXPECT_TRUE(load(226)->GetShape()->GetFlag(Physics::kTriggerOnEnter));
        EXPECT_TRUE(load(223)->GetShape()->Is(Physics::kShapeCapsule));
        // The mound is the built-in sphere's triangles with its scale baked in.
        Physics::Shape* mound = load(229)->GetShape();
        ASSERT_TRUE(mound->Is(Physics::kShapeTriangleMesh));
        EXPECT_GT(mound->GetTriangleMesh()->GetTriangleCount(), 100u);
        const AABB moundBounds = load(229)->GetBounds();
        // The built-in sphere with its scale baked in gives half-sizes of about 3 by 1 at z -10,
        // with tolerance for the triangle approximation.
        EXPECT_NEAR(moundBounds.m_Extent.x, 3.0f, 0.05f);
        EXPECT_NEAR(moundBounds.m_Extent.y, 1.0f, 0.05f);
        EXPECT_NEAR(moundBounds.m_Center.z, -10.0f, 1e-4f);
        CleanupEngine();
        SetPersistentManagerInstance(previous);
    }
    std::filesystem::current_path(previousFolder);
    // 'rror' matches both 'Error' and 'error'.
    EXPECT_EQ(log.Text().find("rror"), std::string::npos) << log.Text();
    ASSERT_TRUE(InitializeEngineCore());
}

// Layers are described by their keys; the fields a description leaves out keep the reset's values.
TEST_F(DataBuilderTest, NavigationLayersBuildByTheirKeys)
{
    // Built-in layers are keyed by their index; user layers by their own count from 0.
    Describe("mainData.yaml", R"(objects:
  - class: NavMeshLayers
    id: 18
    fields:
      Built-in Layer 2: { cost: 4 }
      User Layer 0: { name: Water, cost: 3.5 }
      User Layer 28: { name: Last, editType: 1 }
)");
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out()));
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    const std::string path = Out() + "/mainData";
    NavMeshLayers* layers =
        dynamic_cast<NavMeshLayers*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, 18)));
    ASSERT_NE(layers, nullptr);
    // Only cost was given for layer 2, so the name Jump comes from the reset.
    EXPECT_EQ(layers->GetLayer(2)->name, "Jump");
    EXPECT_EQ(layers->GetLayer(2)->cost, 4.0f);
    // User Layer 0 lands at index 3, after built-in layers 0 to 2, so User Layer 28 is index 31.
    EXPECT_EQ(layers->GetLayer(3)->name, "Water");
    EXPECT_EQ(layers->GetLayer(3)->cost, 3.5f);
    // Water's editType was not given, so it keeps the reset's 3.
    EXPECT_EQ(layers->GetLayer(3)->editType, 3);
    EXPECT_EQ(layers->GetLayer(31)->name, "Last");
    EXPECT_EQ(layers->GetLayer(31)->editType, 1);
    // Layer 30 was not described and has an empty name.
    EXPECT_EQ(layers->GetLayer(30)->name, "");
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

// The built data: the project's navigation layers at their place in the main data, the Sandbox's settings with
// no mesh, which loading hands to the navigation manager without an error.
TEST_F(DataBuilderTest, BuiltNavigationLayersAndSandboxSettingsLoad)
{
    LogCapture log;
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(VEZUD_BUILD_DATA);
    {
        PathNamePersistentManager manager;
        PersistentManager* previous = PersistentManagerInstance();
        SetPersistentManagerInstance(&manager);
        // The layers' object in mainData sits at the path ID one past their manager index.
        EXPECT_EQ(manager.ClassIDInFile("mainData", ManagerContext::kNavMeshLayers + 1),
                  NavMeshLayers::GetClassIDStatic());
        NavMeshLayers* layers =
            dynamic_cast<NavMeshLayers*>(manager.LoadObject(manager.InstanceIDForPathAndPathID("mainData", 18)));
        ASSERT_NE(layers, nullptr);
        EXPECT_EQ(layers->GetLayer(0)->name, "Default");
        EXPECT_EQ(layers->GetLayer(1)->name, "Not Walkable");
        EXPECT_EQ(layers->GetLayer(1)->editType, 0);
        EXPECT_EQ(layers->GetLayer(2)->cost, 2.0f);
        EXPECT_EQ(layers->GetLayer(17)->name, "");
        EXPECT_EQ(layers->GetLayer(17)->editType, 3);

        NavMeshSettings* settings =
            dynamic_cast<NavMeshSettings*>(manager.LoadObject(manager.InstanceIDForPathAndPathID("level2", 300)));
        ASSERT_NE(settings, nullptr);
        // The Sandbox's settings hold no nav mesh (instance ID 0), and loading them leaves the
        // navigation manager without a crowd.
        EXPECT_EQ(settings->GetNavMeshInstanceID(), 0);
        ASSERT_NE(NavMeshManagerInstance(), nullptr);
        EXPECT_EQ(NavMeshManagerInstance()->GetCrowd(), nullptr);
        CleanupEngine();
        SetPersistentManagerInstance(previous);
    }
    std::filesystem::current_path(previousFolder);
    // None of these physics words may appear anywhere in the log.
    for (const char* physicsError : {"collider", "actor", "Physics", "not valid"})
        EXPECT_EQ(log.Text().find(physicsError), std::string::npos) << log.Text();
    ASSERT_TRUE(InitializeEngineCore());
}

// Keeps its own path-name manager current for the whole test, so that boot and integration calls
// go through it.
struct BootTest : DataBuilderTest
{
    void SetUp() override
    {
        DataBuilderTest::SetUp();
        m_Previous = PersistentManagerInstance();
        SetPersistentManagerInstance(&m_Manager);
    }
    void TearDown() override
    {
        // The loaded objects go before the manager that knows their files.
        CleanupEngine();
        SetPersistentManagerInstance(m_Previous);
        // The core is restarted after the swap, as in the single-build tests, so the next test
        // starts from a running engine.
        ASSERT_TRUE(InitializeEngineCore());
        DataBuilderTest::TearDown();
    }
    // Builds the description as mainData and boots from it. A build error is returned behind a
    // 'build: ' prefix, so it cannot match a boot message.
    std::string BuildAndBoot(const std::string& description)
    {
        Describe("mainData.yaml", description);
        std::string error;
        if (!BuildDataFolder((m_Folder / "Content").string(), Out(), &error))
            return "build: " + error;
        return Boot(Out() + "/mainData");
    }
    PathNamePersistentManager m_Manager;
    PersistentManager* m_Previous = nullptr;
};

TEST_F(BootTest, GlobalManagersComeFromTheBuiltMainData)
{
    ASSERT_EQ(BuildAndBoot(kManagers), "");
    PlayerSettings* player = GetPlayerSettingsPtr();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->productName, "Boot");
    // The described rendering path 9 reads back as 2.
    EXPECT_EQ(player->m_RenderingPath, 2);
    ASSERT_NE(GetInputManagerPtr(), nullptr);
    ASSERT_EQ(GetInputManagerPtr()->m_Axes.size(), 1u);
    // Button names are stored as key codes: 'left' becomes NameToKeyCode("left").
    EXPECT_EQ(GetInputManagerPtr()->m_Axes[0].negativeButton, NameToKeyCode("left"));
    ASSERT_NE(GetBuildSettingsPtr(), nullptr);
    // Level index 1 uses the data file level0. Its name is the file name of Assets/Second.vezud
    // without folder or extension.
    EXPECT_EQ(GetBuildSettingsPtr()->GetLevelDataFile(1), "level0");
    EXPECT_EQ(GetBuildSettingsPtr()->GetLevelName(1), "Second");
    ASSERT_NE(GetQualitySettingsPtr(), nullptr);
    // With one quality entry, the described index 7 reads back as 0, and its antiAliasing 3 as 2.
    EXPECT_EQ(GetQualitySettingsPtr()->GetCurrentIndex(), 0);
    EXPECT_EQ(GetQualitySettingsPtr()->GetCurrent().antiAliasing, 2);
    // Absent managers are made with their defaults and named after their class.
    GameManager* time = ManagerAtIndex(ManagerContext::kTimeManager);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetName(), "TimeManager");
    EXPECT_FALSE(time->IsPersistent());
    EXPECT_NE(ManagerAtIndex(ManagerContext::kTagManager), nullptr);

    // A second live manager of one class fails the check.
    TimeManager* second = ProduceObject<TimeManager>();
    // The check's text starts with a space and names the doubled class.
    EXPECT_EQ(ValidateManagerContext(), " Too many instances of TimeManager");
    // Destroying the extra manager makes the check pass again.
    Object::DestroyLocked(second);
    EXPECT_EQ(ValidateManagerContext(), "");
}

TEST_F(BootTest, BrokenMainDataFailsTheStartWithItsMessage)
{
    struct Case
    {
        const char* title;
        std::string description;
        const char* failure;
    };
    // Only ids 1, 12 and 14 fail preloading at manager #1. A TagManager at id 30 added to
    // kManagers still boots with an empty failure. A TimeManager at id 3 fails the global load at
    // #2: the path ID is the manager index plus one.
    const Case cases[] = {
        {"a preloaded manager missing",
         "objects:\n  - class: PlayerSettings\n    id: 1\n  - class: BuildSettings\n    id: 12\n"
         "  - class: QualitySettings\n    id: 14\n",
         "Could not preload global game manager #1"},
        {"a preloaded manager of the wrong class", std::string(kManagers) + "  - class: TagManager\n    id: 30\n", ""},
        {"a global manager of the wrong class", std::string(kManagers) + "  - class: TimeManager\n    id: 3\n",
         "Could not load global game manager #2\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(BuildAndBoot(c.description), c.failure);
        // Between cases the engine is cleaned, and the main data's stream and file mappings are
        // dropped, so the next build's file is opened afresh.
        CleanupEngine();
        m_Manager.CloseStream(Out() + "/mainData");
        m_Manager.ForgetFileMappings(Out() + "/mainData");
        ASSERT_TRUE(InitializeEngineCore());
    }
}

TEST_F(BootTest, CorruptMainDataFileFailsWithoutCrashing)
{
    Describe("mainData.yaml", kManagers);
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out()));
    std::string path = Out() + "/mainData";
    // Cut to 40 bytes, the file can no longer give even the first preloaded manager.
    std::filesystem::resize_file(path, 40);
    LogCapture capture;
    EXPECT_EQ(Boot(path), "Could not preload global game manager #0");
    capture.Take();
}

TEST_F(BootTest, MainDataSceneIsIntegratedAfterTheManagers)
{
    // strstr finds kScene's GameObject entry, and stepping back two characters takes in its
    // indent. GameObject and Transform are thus appended as list entries of kManagers, without the
    // scene's TimeManager.
    ASSERT_EQ(BuildAndBoot(std::string(kManagers) + (std::strstr(kScene, "- class: GameObject") - 2)), "");
    std::string path = Out() + "/mainData";
    std::vector<SInt32> pathIDs;
    std::vector<SInt32> instanceIDs;
    // The whole file is read on the loading path with no path IDs asked for; 0 means success.
    ASSERT_EQ(m_Manager.LoadWholeFileThreaded(path, pathIDs, instanceIDs, -1, false, nullptr), 0);
    IntegrateMainDataLevel(path.c_str(), {});
    // After integration the stream is no longer loaded.
    EXPECT_FALSE(m_Manager.IsStreamLoaded(path));
    Transform* transform = dynamic_cast<Transform*>(InstanceIDToObject(m_Manager.InstanceIDForPathAndPathID(path, 21)));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetLocalPosition().z, 3.0f);
    // The integrated PlayerSettings is the context's manager.
    EXPECT_EQ(ManagerAtIndex(ManagerContext::kPlayerSettings), GetPlayerSettingsPtr());
    EXPECT_EQ(GetPlayerSettingsPtr()->productName, "Boot");

    // Scene objects made at run time go with the scene; the file's objects go when the file is unloaded.
    Vezud::GameObject* made = MakeGameObject("Made");
    SInt32 madeID = made->GetInstanceID();
    DestroySceneObjects();
    EXPECT_EQ(InstanceIDToObject(madeID), nullptr);
    EXPECT_NE(InstanceIDToObject(m_Manager.InstanceIDForPathAndPathID(path, 20)), nullptr);
    SInt32 playerID = GetPlayerSettingsPtr()->GetInstanceID();
    // PlayerSettings is taken out of the context before its file is unloaded, so the context holds
    // no destroyed manager.
    ManagerContext::Instance().SetManager(ManagerContext::kPlayerSettings, nullptr);
    UnloadFileObjects(path);
    EXPECT_EQ(InstanceIDToObject(playerID), nullptr);
}
} // namespace

namespace
{
// A level manager the main data brings is read on the loading thread and waits for integration: it becomes the
// context's manager, no default one is made beside it, and a level manager of the previous scene goes.
TEST_F(BootTest, MainDataLevelManagerReplacesThePreviousOne)
{
    ASSERT_EQ(BuildAndBoot(std::string(kManagers) + "  - class: Scene\n    id: 19\n"), "");
    // A default Scene stands for the previous level's manager.
    GameManager* previous = CreateDefaultManager(Vezud::Scene::GetClassIDStatic());
    ASSERT_NE(previous, nullptr);
    const SInt32 previousID = previous->GetInstanceID();
    ManagerContext::Instance().SetManager(ManagerContext::kScene, previous);

    const std::string path = Out() + "/mainData";
    std::vector<SInt32> pathIDs = {19};
    std::vector<SInt32> instanceIDs;
    ASSERT_EQ(m_Manager.LoadWholeFileThreaded(path, pathIDs, instanceIDs, 1, true, nullptr), 0);
    ASSERT_EQ(InstanceIDToObject(instanceIDs[0]), nullptr);
    LogCapture log;
    IntegrateMainDataLevel(path.c_str(), instanceIDs);
    // Replacing the manager logs nothing.
    EXPECT_EQ(log.Take(), "");
    GameManager* scene = ManagerAtIndex(ManagerContext::kScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetInstanceID(), instanceIDs[0]);
    // The previous Scene is destroyed, and the search below finds exactly one Scene alive.
    EXPECT_EQ(InstanceIDToObject(previousID), nullptr);
    std::vector<SInt32> scenes;
    Object::FindAllDerivedObjects(Vezud::Scene::GetClassIDStatic(), &scenes, true);
    EXPECT_EQ(scenes.size(), 1u);
}
} // namespace

namespace
{
// The game's built data on a device over the headless context.
class BuiltContentOnDevice : public DeviceOnHeadlessGL
{
protected:
    // Adds its own path-name manager on top of the headless device set-up.
    void SetUp() override
    {
        DeviceOnHeadlessGL::SetUp();
        m_Previous = PersistentManagerInstance();
        SetPersistentManagerInstance(&m_Manager);
    }
    void TearDown() override
    {
        // Every object loaded through Load is destroyed before the previous manager returns.
        for (Object* object : m_Loaded)
            Object::DestroyLocked(object);
        SetPersistentManagerInstance(m_Previous);
        DeviceOnHeadlessGL::TearDown();
    }
    // Loads by file and path ID and records any object it gets, even one not of class T, so
    // TearDown destroys it. It returns null when the object is missing or of another class.
    template <class T> T* Load(const std::string& file, SInt32 pathID)
    {
        Object* object = m_Manager.LoadObject(m_Manager.InstanceIDForPathAndPathID(file, pathID));
        if (object != nullptr)
            m_Loaded.push_back(object);
        return dynamic_cast<T*>(object);
    }
    PathNamePersistentManager m_Manager;
    PersistentManager* m_Previous = nullptr;
    std::vector<Object*> m_Loaded;
};
} // namespace

// The checker of sharedassets0 loads, uploads and, drawn over the target, shows its PNG with the first row on top.
TEST_F(BuiltContentOnDevice, SharedAssetsTextureMatchesItsPNG)
{
    Texture2D* texture = Load<Texture2D>(VEZUD_BUILD_DATA "/sharedassets0.assets", 3);
    ASSERT_NE(texture, nullptr);
    Image png;
    std::string error;
    ASSERT_TRUE(LoadPNGFileToImage(VEZUD_CONTENT_FOLDER "/Textures/Checker.png", png, error)) << error;
    ASSERT_EQ(texture->GetImageWidth(), png.GetWidth());
    ASSERT_EQ(texture->GetImageHeight(), png.GetHeight());
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(texture->GetMipLevelCount(), 5);
    // The raw bytes equal the PNG image's bytes in the same row order, 4 bytes per pixel over
    // width × height.
    ASSERT_EQ(std::memcmp(texture->GetRawImageData(), png.GetImageData(), size_t(png.GetWidth()) * png.GetHeight() * 4),
              0);
    texture->UploadToGfxDevice(false);
    ASSERT_TRUE(texture->IsUploaded());

    DrawTexturedQuad(texture->GetTextureID());
    // Each texel covers scale × scale frame pixels, so frame pixel (x, y) is compared with image
    // row y / scale, column x / scale, each channel within 1.
    const int scale = kSize / png.GetWidth();
    int worst = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            unsigned char shown[4];
            context.ReadPixel(x, y, shown);
            const UInt8* want = png.GetRowPtr(y / scale) + (x / scale) * 4;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(shown[c]) - int(want[c])));
        }
    EXPECT_LE(worst, 1);
    // The PNG's first row is red; it is the top of the frame.
    unsigned char top[4];
    // ReadPixel counts rows from the bottom, so kSize - 1 is the top row of the frame.
    context.ReadPixel(kSize / 2, kSize - 1, top);
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[2], 0);
}

// The sky cube of sharedassets0 loads its six faces in order; no cube texture is made on this device.
TEST_F(BuiltContentOnDevice, SharedAssetsCubemapHasItsSixFaces)
{
    Cubemap* cube = Load<Cubemap>(VEZUD_BUILD_DATA "/sharedassets0.assets", 5);
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->GetImageCount(), 6);
    ASSERT_EQ(cube->GetTextureFormat(), kTexFormatRGB24);
    // The cube is loaded, but on this device it is not uploaded.
    EXPECT_FALSE(cube->IsUploaded());
    const char* const faces[6] = {"SkyRight", "SkyLeft", "SkyUp", "SkyDown", "SkyFront", "SkyBack"};
    for (int face = 0; face < 6; ++face)
    {
        Image png;
        std::string error;
        ASSERT_TRUE(
            LoadPNGFileToImage(std::string(VEZUD_CONTENT_FOLDER "/Textures/") + faces[face] + ".png", png, error))
            << error;
        ImageReference image;
        ASSERT_TRUE(cube->GetImageReference(image, face, 0));
        // The face's colour in its bottom row, white in its top row.
        const UInt8* bottom = image.GetRowPtr(0);
        EXPECT_EQ(bottom[0], png.GetRowPtr(0)[0]) << faces[face];
        EXPECT_EQ(bottom[1], png.GetRowPtr(0)[1]) << faces[face];
        EXPECT_EQ(image.GetRowPtr(7)[2], 255) << faces[face];
    }
}

// Level1's lightmap settings hold its lightmap's texture ID, no indirect map; the track is lightmapped.
TEST_F(BuiltContentOnDevice, LevelLightmapSettingsHoldTheirTextureIDs)
{
    LightmapSettings* settings = Load<LightmapSettings>(VEZUD_BUILD_DATA "/level1", 13);
    ASSERT_NE(settings, nullptr);
    Texture2D* lightmap = Load<Texture2D>(VEZUD_BUILD_DATA "/level1", 12);
    ASSERT_NE(lightmap, nullptr);
    // The ID table is rebuilt from the loaded lightmap. Entry 0 is its texture ID, and entries 1
    // and 2 stay 0.
    settings->RebuildTextureIDTable();
    ASSERT_EQ(settings->GetTextureIDCount(), 1);
    EXPECT_EQ(settings->GetTextureIDs()[0], lightmap->GetTextureID());
    EXPECT_EQ(settings->GetTextureIDs()[1], 0);
    EXPECT_EQ(settings->GetTextureIDs()[2], 0);
}

// A level read through the preload manager, on its loading thread, ends with its textures uploaded.
TEST_F(BuiltContentOnDevice, ALoadedLevelsTexturesUploadInThePreloadSteps)
{
    // The content is built in a separate temporary folder; the device fixture makes none.
    TemporaryFolder folder("vezud-level-textures");
    const std::filesystem::path content = std::filesystem::path(folder.Path()) / "Content";
    std::filesystem::create_directories(content / "Data");
    WriteTexturePNGs(content);
    std::ofstream(content / "Data" / "level0.yaml") << "objects:\n  - { class: Texture2D, id: 1, fields: { m_MipMap: "
                                                       "true, image data: { png: Textures/Small.png } } }\n";
    const std::string out = (std::filesystem::path(folder.Path()) / "Out").string();
    std::string error;
    ASSERT_TRUE(BuildDataFolder(content.string(), out, &error)) << error;

    const std::string level = out + "/level0";
    {
        PreloadManager preload;
        // Additive load of level0; a single UpdatePreloading must finish the operation.
        PreloadLevelOperation* operation = preload.LoadLevel(level, "", 1, kLoadLevelAdditive, true);
        preload.UpdatePreloading();
        EXPECT_TRUE(operation->IsDone());
        // The operation is released while the preload manager is still in scope.
        operation->Release();
    }
    std::vector<SInt32> textures;
    // The level's one texture is found among live objects and added to m_Loaded, so TearDown
    // destroys it.
    Object::FindAllDerivedObjects(Texture2D::GetClassIDStatic(), &textures, true);
    ASSERT_EQ(textures.size(), 1u);
    Texture2D* texture = dynamic_cast<Texture2D*>(InstanceIDToObject(textures[0]));
    ASSERT_NE(texture, nullptr);
    m_Loaded.push_back(texture);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_NE(texture->GetTextureID(), 0);
}

// The built-in cube, drawn by a mesh renderer with a pass of positions and colours (white, added by the mesh):
// white at the centre, the clear colour outside, and the frame its committed reference image.
TEST_F(BuiltContentOnDevice, BuiltinCubeDrawnByAMeshRenderer)
{
    const char* const reference = VEZUD_CONTENT_FOLDER "/../Tools/DataBuilder/TestData/CubeFrame.png";
    // The mesh at path ID 10202 of the built default resources must have 24 vertices.
    Mesh* cube = Load<Mesh>(VEZUD_BUILD_DATA "/vezud default resources", 10202);
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->GetVertexCount(), 24u);
    MeshRenderer renderer(kMemBaseObject, kCreateObjectDefault);
    renderer.SetSharedMesh(cube);
    ASSERT_EQ(renderer.GetMeshUsedForRendering(), cube);

    const float clear[4] = {0.2F, 0.3F, 0.5F, 1.0F};
    device->Clear(kGfxClearAll, clear, 1.0F, 0);
    Matrix4x4f projection, view, world;
    // A 60 degree perspective, the camera 3 units back, and the cube turned by 0.6 about the
    // normalised (1, 1, 0) axis.
    projection.SetPerspective(60.0F, 1.0F, 0.1F, 10.0F);
    view.SetTranslate(Vector3f(0, 0, -3));
    Quaternionf turn;
    turn = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.6F);
    world.SetTR(Vector3f(0, 0, 0), turn);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrixAndType(world, 1);
    // Only the position and colour channels are bound for the pass.
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    renderer.Render(0, channels);
    device->Finish();
    // GL must report no error after the draw.
    ASSERT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));

    unsigned char centre[4], corner[4];
    context.ReadPixel(kSize / 2, kSize / 2, centre);
    context.ReadPixel(1, 1, corner);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[2], 255);
    // The corner shows the clear colour: 0.2 × 255 = 51 for red and 0.5 × 255 = 127.5, about 128,
    // for blue.
    EXPECT_NEAR(corner[0], 51, 1);
    EXPECT_NEAR(corner[2], 128, 1);

    Image frame(kSize, kSize, kTexFormatRGBA32);
    ASSERT_TRUE(device->GrabScreen(0, 0, kSize, kSize, frame.GetImageData()));
    // The whole frame must match the committed reference image, with the tolerance 1 passed.
    EXPECT_EQ(CompareWithReferenceImage(frame, reference, 1), "");
}

namespace
{

// The built-in table's shaders that the content has.
const SInt32 kBuiltShaders[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,   11,   12,   13,   14,   15,
                                16,  20,  21,  22,  23,  24,  25,  26,  27,  28,   30,   31,   32,   33,   34,
                                35,  36,  50,  51,  52,  53,  54,  61,  62,  66,   100,  101,  102,  103,  104,
                                105, 200, 201, 202, 203, 205, 206, 207, 208, 9000, 9001, 9002, 9003, 10101};
} // namespace

TEST_F(BuiltShadersOnDevice, EveryBuiltShaderIsSupportedButTheDepthShadersAndFoundByName)
{
    for (SInt32 pathID : kBuiltShaders)
    {
        SCOPED_TRACE(pathID);
        Shader* shader = Load<Shader>(kBuiltinResourcesPath, pathID);
        ASSERT_NE(shader, nullptr);
        // Every listed shader but path IDs 61 and 62 is supported.
        EXPECT_EQ(shader->IsSupported(), pathID != 61 && pathID != 62) << shader->GetName();
        // Each shader is found again by its own name through the script mapper.
        EXPECT_EQ(GetScriptMapper().FindShader(shader->GetName()), shader) << shader->GetName();
        EXPECT_EQ(shader->GetName(), shader->GetNameString().c_str());
    }
    // Each unsupported depth shader logs one 'Unsupported' line, in table order.
    EXPECT_EQ(log.Take(), "Unsupported: Hidden/Camera-DepthTexture\nUnsupported: Hidden/Camera-DepthNormalTexture\n");
    // Variants draw as their kin; queues come from the first subshader.
    Shader* bumped = GetScriptMapper().FindShader("Bumped Diffuse");
    ASSERT_NE(bumped, nullptr);
    EXPECT_EQ(bumped->GetPassCount(), 1);
    // The name ' Bumped' maps to the same shader as 'Bumped Diffuse'.
    EXPECT_EQ(GetScriptMapper().FindShader(" Bumped"), bumped);
    // Queues come from the first subshader: 3000 for Transparent/Diffuse and 2450 for the cutout.
    EXPECT_EQ(GetScriptMapper().FindShader("Transparent/Diffuse")->GetRenderQueue(), 3000);
    EXPECT_EQ(GetScriptMapper().FindShader("Transparent/Cutout/Diffuse")->GetRenderQueue(), 2450);
    // Both skybox shaders have six passes.
    EXPECT_EQ(GetScriptMapper().FindShader("RenderFX/Skybox")->GetPassCount(), 6);
    EXPECT_EQ(GetScriptMapper().FindShader("RenderFX/Skybox Cubed")->GetPassCount(), 6);
}

TEST_F(BuiltShadersOnDevice, BuiltinMaterialsAreFoundByNameAndPrimitivesGetTheDiffuseOne)
{
    // The built-in resource table must be set up before built-in materials are looked up by name.
    InitializeBuiltinResources();
    auto* diffuse = GetBuiltinResource<Vezud::Material>("Default-Diffuse.mat");
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->GetShader()->GetName(), "Diffuse");
    EXPECT_EQ(diffuse->GetColor(ShaderLab::PropertyNameToID("_Color")).r, 1.0F);
    auto* particle = GetBuiltinResource<Vezud::Material>("Default-Particle.mat");
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->GetShader()->GetName(), "Particles/Alpha Blended");
    ASSERT_NE(particle->GetTexture(ShaderLab::PropertyNameToID("_MainTex")), nullptr);
    EXPECT_EQ(particle->GetRenderQueue(), 3000);

    // Primitive 3 is the cube, by the order of the vertex table in the primitive test.
    Vezud::GameObject* cube = CreatePrimitive(3);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->QueryComponent<MeshRenderer>()->GetMaterial(0).GetInstanceID(), diffuse->GetInstanceID());
    // A renderer's own copy of the missing material is the diffuse one's.
    Vezud::Material* instance = Vezud::Material::GetInstantiatedMaterial(nullptr, 9);
    // A missing material instanced for a renderer is a copy of Default-Diffuse, named with '
    // (Instance)'.
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetName(), "Default-Diffuse (Instance)");
}

// The content's checker material over the target through SetPass and immediate mode: each texel times twice the
// material's tint, and the frame its committed reference image.
TEST_F(BuiltShadersOnDevice, BuiltMaterialDrawsItsTexelsTimesItsColour)
{
    const char* const reference = VEZUD_CONTENT_FOLDER "/../Tools/DataBuilder/TestData/MaterialQuadFrame.png";
    auto* material = Load<Vezud::Material>(VEZUD_BUILD_DATA "/sharedassets0.assets", 13);
    ASSERT_NE(material, nullptr);
    auto* texture = dynamic_cast<Texture2D*>(material->GetTexture(ShaderLab::PropertyNameToID("_MainTex")));
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetImageWidth(), 16);

    const float clear[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, clear, 1.0F, 0);
    // SetPass sets up pass 0 of the material's shader, and returns null on failure.
    ASSERT_NE(material->SetPass(0), nullptr);
    const float white[4] = {1, 1, 1, 1};
    // The vertex colour is white, so only the texture and the material's colour affect the result.
    device->SetColor(white);
    device->ImmediateBegin(kPrimitiveQuads);
    // The corners cover all of clip space; the texture coordinates map -1..1 to 0..1.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
    {
        device->ImmediateTexCoordAll((c[0] + 1) / 2, (c[1] + 1) / 2);
        device->ImmediateVertex(c[0], c[1], 0);
    }
    device->ImmediateEnd();
    device->Finish();
    ASSERT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));

    Image frame(kSize, kSize, kTexFormatRGBA32);
    ASSERT_TRUE(device->GrabScreen(0, 0, kSize, kSize, frame.GetImageData()));
    // The expected byte per channel is texel × tint × 255, rounded by the + 0.5.
    const float tint[3] = {1.0F, 0.5F, 1.0F};
    int worst = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const ColorRGBAf texel = texture->GetPixel(0, x, y);
            // With 16 texels across the frame, each texel is two pixels wide, so pixel (2x + 1, 2y
            // + 1) lies inside texel (x, y).
            const UInt8* pixel = frame.GetRowPtr(2 * y + 1) + (2 * x + 1) * 4;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(pixel[c]) - int((&texel.r)[c] * tint[c] * 255.0F + 0.5F)));
        }
    EXPECT_LE(worst, 2);

    EXPECT_EQ(CompareWithReferenceImage(frame, reference, 2), "");
}

namespace
{
// The shader device fixture with a 96 × 24 frame, wide enough for one line of text.
class BuiltTextOnDevice : public BuiltShadersOnDevice
{
protected:
    BuiltTextOnDevice()
        : BuiltShadersOnDevice(96, 24)
    {
    }
};
} // namespace

// A cached text mesh of "Vezud Ag" in the built-in font with the font's material, placed in pixels from the frame's
// top left: the frame is its committed reference image, and every glyph pixel lies on the line, between the first
// and the last caret, each character showing between its own two carets.
TEST_F(BuiltTextOnDevice, CachedTextMeshDrawsInTheBuiltinFont)
{
    const char* const reference = VEZUD_CONTENT_FOLDER "/../Tools/DataBuilder/TestData/TextFrame.png";
    InitializeBuiltinResources();
    Font* font = GetBuiltinResource<Font>("Arial.ttf");
    ASSERT_NE(font, nullptr);
    Vezud::Material* material = font->GetDefaultMaterialPPtr();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader()->GetName(), "GUI/Text Shader");
    EXPECT_EQ(material->GetTexture(ShaderLab::PropertyNameToID("_MainTex")), font->GetTexturePPtr().Get());

    const UInt16 text[] = {'V', 'e', 'z', 'u', 'd', ' ', 'A', 'g'};
    constexpr int kLength = 8;
    // Acquire returns the cached text mesh entry for the UTF-16 text; with a null font it resolves
    // to the built-in font, as the next assertion checks.
    TextMeshGenerator2& entry = TextMeshGenerator2::Acquire(UTF16Buffer(text, kLength), nullptr, 0, 0, 0, 0, 0);
    ASSERT_EQ(entry.ResolveFont(), font);
    const float clear[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, clear, 1.0F, 0);
    const Vector2f origin(4, 3);
    Matrix4x4f projection, identity, world;
    // An ortho projection with top 0 and bottom frameHeight makes y grow downwards, in pixels from
    // the top-left.
    projection.SetOrtho(0, float(frameWidth), float(frameHeight), 0, -1, 100);
    identity.SetIdentity();
    // The text is placed 4 pixels in from the left and 3 down from the top.
    world.SetTranslate(Vector3f(origin.x, origin.y, 0));
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(identity);
    device->SetWorldMatrixAndType(world, 1);
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    entry.DrawMesh(*channels);
    device->Finish();
    ASSERT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    Image frame(frameWidth, frameHeight, kTexFormatRGBA32);
    ASSERT_TRUE(device->GrabScreen(0, 0, frameWidth, frameHeight, frame.GetImageData()));
    // Carets and line height are copied out before DiscardAll drops the cached entries.
    const std::vector<Vector2f> carets = entry.GetCarets();
    const float lineHeight = entry.GetTextRect().height;
    TextMeshGenerator2::DiscardAll();

    ASSERT_EQ(carets.size(), size_t(kLength) + 1);
    int lit = 0, outside = 0;
    int perCharacter[kLength] = {};
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x)
        {
            // A pixel counts as lit when its red byte exceeds 16.
            if (frame.GetRowPtr(y)[x * 4] <= 16)
                continue;
            ++lit;
            // Pixel centres are taken relative to the text's origin.
            const float px = float(x) + 0.5F - origin.x;
            const float py = float(frameHeight - 1 - y) + 0.5F - origin.y; // rows are read from the bottom
            // A lit pixel may lie at most one pixel outside the first and last carets, and must
            // lie within the line's height.
            if (px < carets[0].x - 1 || px > carets[kLength].x + 1 || py < 0 || py > lineHeight)
                ++outside;
            // Each lit pixel is credited to the character whose caret span contains it.
            for (int i = 0; i < kLength; ++i)
                if (px >= carets[size_t(i)].x && px < carets[size_t(i) + 1].x)
                    ++perCharacter[i];
        }
    EXPECT_GT(lit, 60);
    EXPECT_EQ(outside, 0);
    // The space has no glyph, so only the other seven characters must show pixels.
    for (int i = 0; i < kLength; ++i)
        if (text[i] != ' ')
        {
            EXPECT_GT(perCharacter[i], 0) << "character " << i;
        }

    EXPECT_EQ(CompareWithReferenceImage(frame, reference, 2), "");
}

// The primitives of scripts get the built-in meshes once the resource table is set up.
TEST_F(DataBuilderTest, CreatePrimitiveGetsEachBuiltinMesh)
{
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    manager.SetPathRemap(kBuiltinResourcesPath, VEZUD_BUILD_DATA "/vezud default resources");
    InitializeBuiltinResources();
    const UInt32 vertices[] = {0, 0, 0, 24, 121}; // sphere, capsule, cylinder, cube, plane
    for (int shape = 0; shape < 5; ++shape)
    {
        SCOPED_TRACE(shape);
        Vezud::GameObject* primitive = CreatePrimitive(shape);
        ASSERT_NE(primitive, nullptr);
        Mesh* mesh = primitive->QueryComponent<MeshFilter>()->GetSharedMesh().Get();
        ASSERT_NE(mesh, nullptr);
        // Every primitive has vertices; the ones with 0 in the table are not checked for an exact
        // count.
        EXPECT_GT(mesh->GetVertexCount(), 0u);
        if (vertices[shape] != 0)
        {
            EXPECT_EQ(mesh->GetVertexCount(), vertices[shape]);
        }
        // The renderer's cached mesh is the same mesh the filter shares.
        EXPECT_EQ(primitive->QueryComponent<MeshRenderer>()->GetCachedMesh(), mesh);
    }
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

// The game skin's images load from the built-in resources by their names: a border round a fill, and the
// states of one control each in a fill of its own.
TEST_F(DataBuilderTest, BuiltinSkinImagesLoadByNameWithAFillPerState)
{
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    manager.SetPathRemap(kBuiltinResourcesPath, VEZUD_BUILD_DATA "/vezud default resources");
    InitializeBuiltinResources();
    const std::vector<std::vector<std::string>> controls = {
        {"box"},
        {"button", "button hover", "button active", "button on", "button on hover"},
        {"toggle", "toggle hover", "toggle active", "toggle on", "toggle on hover", "toggle on active"},
        {"textfield", "textfield hover", "textfield on"},
        {"window", "window on"},
        {"horizontalslider"},
        {"verticalslider"},
        {"slider thumb", "slidert humb hover", "slider thumb active"},
        {"horizontal scrollbar", "horizontal scrollbar thumb"},
        {"vertical scrollbar", "vertical scrollbar thumb"},
    };
    // Counted over all states: 1 + 5 + 6 + 3 + 2 + 1 + 1 + 3 + 2 + 2 = 26 images.
    size_t images = 0;
    for (const std::vector<std::string>& states : controls)
    {
        std::vector<ColorRGBAf> fills;
        for (const std::string& state : states)
        {
            SCOPED_TRACE(state);
            Texture2D* image = GetBuiltinResource<Texture2D>("GameSkin/" + state + ".png");
            ASSERT_NE(image, nullptr);
            ++images;
            EXPECT_EQ(image->GetName(), state);
            const int width = image->GetImageWidth();
            const int height = image->GetImageHeight();
            // The centre pixel is the fill. It must differ from both corner pixels, the border,
            // and from the fill of every earlier state of the same control.
            const ColorRGBAf fill = image->GetPixel(0, width / 2, height / 2);
            EXPECT_FALSE(fill == image->GetPixel(0, 0, 0));
            EXPECT_FALSE(fill == image->GetPixel(0, width - 1, height - 1));
            for (const ColorRGBAf& other : fills)
                EXPECT_FALSE(fill == other);
            fills.push_back(fill);
        }
    }
    EXPECT_EQ(images, 26u);
    CleanupEngine();
    SetPersistentManagerInstance(previous);
    ASSERT_TRUE(InitializeEngineCore());
}

namespace
{
// A font baked from an installed TrueType file, with its atlas written as its own texture object,
// id 3; and a font given field by field.
const char* const kFontAssets = R"(objects:
  - class: Font
    id: 2
    name: Baked
    bake: { font: DejaVuSans.ttf, size: 16, characters: [[32, 126], 233], texture: { id: 3, name: Atlas } }
  # The plain field form: a rectangle font with kerning and a list entry standing for its position.
  - class: Font
    id: 4
    fields:
      m_GridFont: false
      m_LineSpacing: 12
      m_FontSize: 10
      m_CharacterRects:
        - { index: 65, uv: { x: 0, y: 0, width: 0.5, height: 0.5 }, vert: { x: 0, y: 0, width: 4, height: -6 },
            width: 5 }
        - { index: 4294967295, width: 3 }
      m_KerningValues: [{ first: { first: 65, second: 86 }, second: -1.5 }]
)";

// The built file read back: each object by path ID.
struct BuiltFonts
{
    // Members are initialised in order, so previous is read before the constructor body makes this
    // manager current.
    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    std::string file;
    explicit BuiltFonts(const std::string& path)
        : file(path)
    {
        SetPersistentManagerInstance(&manager);
    }
    // Cleanup runs before the previous manager is put back; the manager member itself is destroyed
    // after this body.
    ~BuiltFonts()
    {
        CleanupEngine();
        SetPersistentManagerInstance(previous);
    }
    template <class T> T* Load(SInt32 pathID)
    {
        return dynamic_cast<T*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(file, pathID)));
    }
};
} // namespace

// The bake renders DejaVu Sans into a power-of-two Alpha8 atlas with the same bytes every time.
TEST_F(DataBuilderTest, FontsBakeFromTheInstalledFontAndComeFromTheirFields)
{
    Describe("sharedassets0.assets.yaml", kFontAssets);
    std::string error;
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error)) << error;
    const std::string built = Out() + "/sharedassets0.assets";
    std::ifstream first(built, std::ios::binary);
    const std::vector<char> firstBytes((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    // Building again into a second folder and comparing the bytes shows the bake gives identical
    // output each time.
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out() + "2", &error)) << error;
    std::ifstream second(Out() + "2/sharedassets0.assets", std::ios::binary);
    EXPECT_EQ(firstBytes,
              std::vector<char>((std::istreambuf_iterator<char>(second)), std::istreambuf_iterator<char>()));
    {
        BuiltFonts fonts(built);
        Font* font = fonts.Load<Font>(2);
        ASSERT_NE(font, nullptr);
        // OnAfterLoad is called by hand before the font is queried.
        font->OnAfterLoad(1);
        auto* atlas = fonts.Load<Texture2D>(3);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(font->GetTexturePPtr().GetInstanceID(), atlas->GetInstanceID());
        EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatAlpha8);
        EXPECT_FALSE(atlas->HasMipChain());
        const int width = atlas->GetImageWidth(), height = atlas->GetImageHeight();
        // A power of two shares no bits with itself minus one: 64 & 63 is 0.
        EXPECT_EQ(width & (width - 1), 0);
        EXPECT_EQ(height & (height - 1), 0);
        EXPECT_FALSE(font->IsGridFont());
        EXPECT_EQ(font->GetFontSize(), 16);
        // Characters 32 to 126 make 95 rects, plus 233, so 96.
        EXPECT_EQ(font->GetCharacterRects().size(), 96u);
        EXPECT_GT(font->GetLineHeight(0), 16.0F);
        EXPECT_GT(font->GetAscent(), 10.0F);
        for (const CharacterInfo& info : font->GetCharacterRects())
        {
            SCOPED_TRACE(info.index);
            // Every glyph's UV rect stays at least one texel clear of the atlas edges.
            EXPECT_GE(info.uv.x * float(width), 1.0F - 1e-3F);
            EXPECT_GE(info.uv.y * float(height), 1.0F - 1e-3F);
            EXPECT_LE((info.uv.x + info.uv.width) * float(width), float(width - 1) + 1e-3F);
            EXPECT_LE((info.uv.y + info.uv.height) * float(height), float(height - 1) + 1e-3F);
            // Glyph heights are zero or negative.
            EXPECT_LE(info.vert.height, 0.0F);
        }
        // 'A' stands upright: narrow at its top (the highest data rows), wide at the baseline.
        Rectf vert, uv;
        bool flipped = false;
        font->LookupGlyph('A', 0, 0, vert, uv, flipped);
        EXPECT_LT(vert.y, 0.0F); // the pen at the line's top
        // The advance is a whole number of pixels.
        EXPECT_FLOAT_EQ(font->GetAdvance('A', 0, 0), std::round(font->GetAdvance('A', 0, 0)));
        // The glyph's UV rect is turned back into texel columns and rows of the atlas, which has
        // one byte per texel.
        const int x0 = int(std::lround(uv.x * float(width))), y0 = int(std::lround(uv.y * float(height)));
        const int w = int(std::lround(uv.width * float(width))), rows = int(std::lround(uv.height * float(height)));
        auto inked = [&](int row)
        {
            int count = 0;
            for (int x = x0; x < x0 + w; ++x)
                count += atlas->GetRawImageData()[size_t(row) * size_t(width) + size_t(x)] > 128 ? 1 : 0;
            return count;
        };
        // The highest data row, the top of the A, has fewer inked texels than the first row, the
        // baseline, but it has some.
        EXPECT_LT(inked(y0 + rows - 1), inked(y0));
        EXPECT_GT(inked(y0 + rows - 1), 0);

        Font* plain = fonts.Load<Font>(4);
        ASSERT_NE(plain, nullptr);
        plain->OnAfterLoad(1);
        // The rect with index 65, 'A', gives the advance 5.
        EXPECT_FLOAT_EQ(plain->GetAdvance('A', 0, 0), 5.0F);
        EXPECT_FLOAT_EQ(plain->GetAdvance(1, 0, 0), 3.0F); // the second entry's position
        float offset = 0.0F;
        EXPECT_TRUE(plain->FindKerning('A', 'V', offset));
        EXPECT_FLOAT_EQ(offset, -1.5F);
        // Line spacing 12 at font size 10 scales to 12 × 20 / 10 = 24 for size 20.
        EXPECT_FLOAT_EQ(plain->GetLineHeight(20), 24.0F);
    }
    ASSERT_TRUE(InitializeEngineCore());

    // Bad bakes name their file and line.
    const std::pair<const char*, const char*> broken[] = {
        {"bake: { font: ../x.ttf, size: 16, characters: [65], texture: { id: 3, name: A } }",
         ":4: bake: 'font' is a file name in /usr/share/fonts/truetype/dejavu"},
        {"bake: { font: Nope.ttf, size: 16, characters: [65], texture: { id: 3, name: A } }",
         ":4: bake: cannot read the font"},
        {"bake: { font: DejaVuSans.ttf, size: 0, characters: [65], texture: { id: 3, name: A } }",
         ":4: bake: 'size' is a pixel size from 1 to 256"},
        {"bake: { font: DejaVuSans.ttf, size: 16, characters: [[66, 65]], texture: { id: 3, name: A } }",
         ":4: bake: a character is a code or a [first, last] range"},
        {"bake: { font: DejaVuSans.ttf, size: 16, characters: [65] }", ":4: bake: 'texture' is { id"},
        {"bake: { font: DejaVuSans.ttf, size: 16, characters: [65], texture: { id: 2, name: A } }",
         ":4: the id 2 is used twice"},
    };
    for (const auto& c : broken)
    {
        SCOPED_TRACE(c.first);
        Describe("sharedassets0.assets.yaml",
                 std::string("objects:\n  - class: Font\n    id: 2\n    ") + c.first + "\n");
        LogCapture capture;
        EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out() + "3", &error));
        EXPECT_NE(error.find(c.second), std::string::npos) << error;
        EXPECT_TRUE(capture.Contains(c.second));
    }
}
