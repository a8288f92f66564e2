/*
 * Tests the tag and layer tables through a tag manager. It checks the built-in names after
 * start-up, reads hand-built bytes and writes them back, and inspects the type tree's field names
 * and flags. Bytes and Parse turn TagManagerData to and from plain binary. SetUp installs a fresh
 * manager as the context's tag manager before each test.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/Word.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSetup.h"

namespace
{
// The serialized form of a tag manager: the tag list, then the 32 layer names.
struct TagManagerData
{
    // The binary read only works if this field order matches TagManager::Transfer: the tag list
    // first, then 32 strings.
    DECLARE_SERIALIZE_TYPE_NO_PPTR(TagManagerData)
    std::vector<std::string> tags;
    std::string layers[32];
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tags, "tags");
        for (int i = 0; i < 32; ++i)
            transfer.Transfer(layers[i], "layer");
    }
};

// Writes data as one binary object rooted at "Base", so the tag manager can read it back with
// ReadObjectFromBuffer.
SerializeBuffer Bytes(TagManagerData& data)
{
    SerializeBuffer buffer;
    MemoryCacheWriter sink(buffer);
    BinaryWriteTransfer transfer;
    transfer.SetWriter(sink);
    transfer.Transfer(data, "Base");
    transfer.CompleteWriting();
    return buffer;
}

// The reader is set to cover the whole buffer, starting at offset 0.
TagManagerData Parse(const SerializeBuffer& buffer)
{
    TagManagerData data;
    MemoryCacheReader source(buffer.data(), buffer.size());
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, buffer.size());
    transfer.Transfer(data, "Base");
    transfer.GetCachedReader().EndReading();
    return data;
}

class TagsTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Manager = ProduceObject<TagManager>();
        // Registering the manager gives the duplicate-name log lines of Tags.cpp its instance ID.
        ManagerContext::Instance().SetManager(ManagerContext::kTagManager, m_Manager);
    }
    void Read(TagManagerData& data)
    {
        SerializeBuffer bytes = Bytes(data);
        // ASSERT inside a helper ends only the helper; the calling test goes on.
        ASSERT_TRUE(ReadObjectFromBuffer(*m_Manager, bytes.data(), bytes.size()));
    }
    TagManager* m_Manager = nullptr;
};
} // namespace

TEST_F(TagsTest, BuiltInNamesAfterStartUp)
{
    EXPECT_EQ(StringToTag("Player"), 6u);
    EXPECT_EQ(StringToTag("GameController"), 7u);
    EXPECT_EQ(StringToTag("Untagged"), 0u);
    // Enemy and tag number 4 are not among the defaults, so they answer -1 and empty.
    EXPECT_EQ(StringToTag("Enemy"), UInt32(-1));
    EXPECT_EQ(TagToString(5), "MainCamera");
    EXPECT_EQ(TagToString(4), "");
    EXPECT_EQ(NameToLayer("Water"), 4);
    EXPECT_EQ(NameToLayer("Default"), 0);
    EXPECT_EQ(NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(NameToLayer("Nothing"), -1);
    EXPECT_EQ(LayerToString(1), "TransparentFX");
    EXPECT_EQ(LayerToString(3), "");

    LogCapture log;
    EXPECT_EQ(LayerToString(32), "");
    // UInt32(-1) is the largest index, so it takes the same out-of-bounds path as 32.
    EXPECT_EQ(LayerToString(UInt32(-1)), "");
    EXPECT_TRUE(log.Contains("Layer index out of bounds"));
}

TEST_F(TagsTest, ReadingRebuildsTheTablesAndWritingGivesThemBack)
{
    LogCapture log;
    TagManagerData data;
    data.tags = {"Player", "Enemy", ""};
    data.layers[3] = "Renamed builtin";
    data.layers[8] = "Ground";
    data.layers[9] = "Water";
    Read(data);
    // Player is already tag 6, so the name map keeps 6 while number 20000 still maps to Player;
    // Water works the same way for layer 9.
    EXPECT_TRUE(log.Contains("Default GameObject Tag: Player already registered"));
    EXPECT_TRUE(log.Contains("Default GameObject BitMask: Water already registered"));
    EXPECT_EQ(StringToTag("Player"), 6u);
    EXPECT_EQ(TagToString(20000), "Player");
    EXPECT_EQ(StringToTag("Enemy"), 20001u);
    // After Player, Enemy takes 20001 and the trailing empty name 20002.
    EXPECT_EQ(StringToTag(""), 20002u);
    EXPECT_EQ(NameToLayer("Water"), 4);
    EXPECT_EQ(LayerToString(9), "Water");
    EXPECT_EQ(NameToLayer("Ground"), 8);
    // Built-in layer names come from the defaults only.
    EXPECT_EQ(LayerToString(3), "");
    EXPECT_EQ(NameToLayer("Renamed builtin"), -1);
    // The empty name answers the first unnamed user layer.
    EXPECT_EQ(NameToLayer(""), 10);

    SerializeBuffer written;
    WriteObjectToBuffer(*m_Manager, written);
    TagManagerData back = Parse(written);
    // Writing reads back numbers 20000 to 30000 in order, so the list comes out as it went in.
    EXPECT_EQ(back.tags, (std::vector<std::string>{"Player", "Enemy", ""}));
    EXPECT_EQ(back.layers[4], "Water");
    // layers[4] comes from the defaults. layers[9] was filled even though the name map kept Water
    // at 4.
    EXPECT_EQ(back.layers[9], "Water");

    // A list that does not end with an empty name gets one on writing.
    data.tags = {"A", "B"};
    // A second read resets the tables first, so Enemy and 20002 from the first read are gone.
    Read(data);
    WriteObjectToBuffer(*m_Manager, written);
    EXPECT_EQ(Parse(written).tags, (std::vector<std::string>{"A", "B", ""}));
}

TEST_F(TagsTest, TypeTreeNamesTheLayers)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    m_Manager->BuildTypeTree(transfer);
    std::vector<std::string> names;
    std::vector<UInt32> flags;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(child.m_Name);
        // Only the low 12 bits of the meta flag are compared.
        flags.push_back(child.m_MetaFlag & 0xFFF);
    }
    // One child for the tag list plus one per layer: 1 + 32 = 33.
    ASSERT_EQ(names.size(), 33u);
    EXPECT_EQ(names[0], "tags");
    EXPECT_EQ(flags[0], kScriptField);
    EXPECT_EQ(names[1], "Builtin Layer 0");
    EXPECT_EQ(names[8], "Builtin Layer 7");
    // names[8] is layer 7, the last built-in layer, and names[9] is layer 8, the first user layer.
    EXPECT_EQ(flags[8], 0x10u);
    EXPECT_EQ(names[9], "User Layer 8");
    EXPECT_EQ(flags[9], 0u);
    EXPECT_EQ(names[32], "User Layer 31");
}
