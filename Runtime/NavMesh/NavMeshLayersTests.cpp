/*
 * Checks the navigation layers' reset values, the type tree built from their serialization with
 * its per-field edit flags, and a binary write and read of all 32 layers. TreeOf builds the tree
 * from the object's current values, so the edit flags follow whatever edit type a layer holds at
 * that moment.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"

#include <gtest/gtest.h>

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "Testing/SceneTestSetup.h"

namespace
{
class NavMeshLayersTest : public SceneTest
{
};

TypeTree TreeOf(NavMeshLayers& layers)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    layers.BuildTypeTree(transfer);
    return tree;
}

// The flags a field carries for editing, without the alignment bits.
UInt32 EditFlags(const TypeTree& node)
{
    // The alignment bits are masked off so that only the remaining meta flags are compared.
    return node.m_MetaFlag & ~(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag);
}

TEST_F(NavMeshLayersTest, ResetGivesTheBuiltinLayersAndNamelessUserLayers)
{
    NavMeshLayers* layers = ProduceObject<NavMeshLayers>();
    // Changed before the reset, to show that reset overwrites a user layer's cost.
    layers->GetLayer(3)->cost = 7.0f;
    layers->ResetToDefaults();
    const struct
    {
        const char* name;
        float cost;
        int editType;
    } builtins[] = {{"Default", 1.0f, 2}, {"Not Walkable", 1.0f, 0}, {"Jump", 2.0f, 2}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(layers->GetLayer(i)->name, builtins[i].name);
        EXPECT_EQ(layers->GetLayer(i)->cost, builtins[i].cost) << i;
        EXPECT_EQ(layers->GetLayer(i)->editType, builtins[i].editType) << i;
    }
    for (int i = 3; i < NavMeshLayers::kLayerCount; ++i)
    {
        // Names are empty because reset leaves user names alone and this object is fresh.
        EXPECT_EQ(layers->GetLayer(i)->name, "") << i;
        EXPECT_EQ(layers->GetLayer(i)->cost, 1.0f) << i;
        EXPECT_EQ(layers->GetLayer(i)->editType, 3) << i;
    }
    // 32 and -1 lie just outside the valid range.
    EXPECT_EQ(layers->GetLayer(32), nullptr);
    EXPECT_EQ(layers->GetLayer(-1), nullptr);
}

TEST_F(NavMeshLayersTest, TypeTreeKeysEachLayerAndFlagsWhatMayNotBeEdited)
{
    NavMeshLayers* layers = ProduceObject<NavMeshLayers>();
    layers->ResetToDefaults();
    const TypeTree tree = TreeOf(*layers);
    EXPECT_EQ(tree.m_Type, "NavMeshLayers");
    ASSERT_EQ(tree.m_Children.size(), 32u);
    std::vector<std::string> keys;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(child.m_Type, "NavMeshLayerData");
        keys.push_back(child.m_Name);
    }
    EXPECT_EQ(keys[0], "Built-in Layer 0");
    EXPECT_EQ(keys[2], "Built-in Layer 2");
    EXPECT_EQ(keys[3], "User Layer 0");
    // Index 31 is the 29th user layer, keyed from 0.
    EXPECT_EQ(keys[31], "User Layer 28");

    // Bit 0 frees the name, bit 1 the cost; the edit type itself is always hidden and fixed.
    const struct
    {
        int editType;
        UInt32 name, cost;
    } cases[] = {{0, 0x10, 0x10}, {1, 0, 0x10}, {2, 0x10, 0}, {3, 0, 0}};
    for (const auto& c : cases)
    {
        // Layer 5 is the third user layer, hence the key User Layer 2.
        layers->GetLayer(5)->editType = c.editType;
        const TypeTree edited = TreeOf(*layers);
        const TypeTree* layer = edited.FindChildByPath("User Layer 2");
        ASSERT_NE(layer, nullptr);
        std::vector<const TypeTree*> fields;
        for (const TypeTree& field : layer->m_Children)
            fields.push_back(&field);
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_EQ(fields[0]->m_Name, "name");
        EXPECT_EQ(fields[0]->m_Type, "string");
        EXPECT_EQ(EditFlags(*fields[0]), c.name) << c.editType;
        EXPECT_EQ(fields[1]->m_Name, "cost");
        EXPECT_EQ(fields[1]->m_Type, "float");
        EXPECT_EQ(EditFlags(*fields[1]), c.cost) << c.editType;
        EXPECT_EQ(fields[2]->m_Name, "editType");
        EXPECT_EQ(EditFlags(*fields[2]), 0x11u) << c.editType;
    }
}

TEST_F(NavMeshLayersTest, BinaryRoundTripKeepsEveryLayer)
{
    NavMeshLayers* layers = ProduceObject<NavMeshLayers>();
    layers->ResetToDefaults();
    layers->GetLayer(4)->name = "Water";
    layers->GetLayer(4)->cost = 3.5f;
    layers->GetLayer(31)->name = "Last";
    SerializeBuffer buffer;
    WriteObjectToBuffer(*layers, buffer);
    // The written bytes must be at least the minimum size the type tree gives.
    EXPECT_GE(buffer.size(), MinimumByteSize(TreeOf(*layers)));

    NavMeshLayers* read = ProduceObject<NavMeshLayers>();
    // A second fresh object read from the buffer must match every field, including user names and
    // the built-ins' edit types.
    ASSERT_TRUE(ReadObjectFromBuffer(*read, buffer.data(), buffer.size()));
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
    {
        EXPECT_EQ(read->GetLayer(i)->name, layers->GetLayer(i)->name) << i;
        EXPECT_EQ(read->GetLayer(i)->cost, layers->GetLayer(i)->cost) << i;
        EXPECT_EQ(read->GetLayer(i)->editType, layers->GetLayer(i)->editType) << i;
    }
}
} // namespace
