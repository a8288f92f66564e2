#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
class DataBuilderTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Folder =
            std::filesystem::temp_directory_path() / ("databuilder-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder / "Content" / "Data");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_Folder);
        SceneTest::TearDown();
    }
    std::string Describe(const char* name, const std::string& text)
    {
        std::filesystem::path path = m_Folder / "Content" / "Data" / name;
        std::ofstream(path) << text;
        return path.string();
    }
    std::string Out() const { return (m_Folder / "Out").string(); }
    std::filesystem::path m_Folder;
};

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
    Describe("mainData.yaml", kScene);
    ASSERT_TRUE(BuildDataFolder((m_Folder / "Content").string(), Out()));

    PathNamePersistentManager manager;
    PersistentManager* previous = PersistentManagerInstance();
    SetPersistentManagerInstance(&manager);
    std::string path = Out() + "/mainData";
    SerializedFile* file = manager.OpenStreamOnDemand(manager.FileIndexForPath(path, true));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetObjectCount(), 3u);
    EXPECT_EQ(file->GetClassIDOfPathID(21), Transform::GetClassIDStatic());

    TimeManager* time = dynamic_cast<TimeManager*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, 8)));
    ASSERT_NE(time, nullptr);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(time->GetTimeScale(), 0.5f);
    // Fields the description leaves out keep the class's defaults.
    EXPECT_GT(time->GetMaximumTimestep(), 0.05f);

    Transform* transform = dynamic_cast<Transform*>(manager.LoadObject(manager.InstanceIDForPathAndPathID(path, 21)));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetLocalPosition().y, 2.0f);
    ASSERT_NE(transform->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(transform->GetGameObjectPtr()->GetName(), "Root");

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
    const Case cases[] = {
        {"objects:\n  - class: NoSuchClass\n", "mainData.yaml:2: unknown class 'NoSuchClass'"},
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
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Describe("level0.yaml", kScene);
        Describe("mainData.yaml", c.text);
        LogCapture capture;
        std::string error;
        EXPECT_FALSE(BuildDataFolder((m_Folder / "Content").string(), Out(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(capture.Contains(c.message));
        capture.Take();
        EXPECT_FALSE(std::filesystem::exists(Out() + "/level0"));
    }
}
} // namespace
