/*
 * Exercises the intrusive list: each Item embeds a ListNode that points back at it, and the tests
 * push, move, insert, append, swap, clear and destroy nodes. After each step they check the order
 * seen by iteration and that every prev link agrees with the next link before it.
 */
#include "Runtime/Utilities/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Item
{
    // The node is given this, so GetData on the node yields the enclosing Item that Values reads.
    explicit Item(int v)
        : value(v)
        , node(this)
    {
    }
    int value;
    ListNode<Item> node;
};

// Collects values in iteration order, so a list holding 2, 3, 1 comes back as {2, 3, 1}.
std::vector<int> Values(ListHead<Item>& list)
{
    std::vector<int> values;
    for (ListNode<Item>& node : list)
        values.push_back(node.GetData()->value);
    return values;
}

// Every node's neighbours point back at it.
bool LinksConsistent(ListHead<Item>& list)
{
    // Follows next links from the root until it returns there, so the list is checked as a ring
    // closed by its head; for an empty list only the root's own link is checked.
    ListElement* node = &list.Root();
    do
    {
        if (node->GetNext()->GetPrev() != node)
            return false;
        node = node->GetNext();
    } while (node != &list.Root());
    return true;
}
} // namespace

TEST(LinkedList, PushRemoveAndMove)
{
    Item a(1), b(2), c(3);
    ListHead<Item> list, other;
    list.PushBack(a.node);
    list.PushBack(b.node);
    list.PushBack(c.node);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Size(), 3u);

    list.PushBack(a.node); // on its own list: moves to the end
    EXPECT_EQ(Values(list), (std::vector<int>{2, 3, 1}));
    other.PushBack(b.node); // from another list: moved
    EXPECT_EQ(Values(list), (std::vector<int>{3, 1}));
    EXPECT_EQ(Values(other), (std::vector<int>{2}));

    c.node.RemoveFromList();
    c.node.RemoveFromList(); // the second call does nothing
    EXPECT_FALSE(c.node.IsInList());
    EXPECT_EQ(Values(list), (std::vector<int>{1}));

    ListNode<Item>::InsertBefore(*list.First(), c.node); // before the first node: prepends
    ListNode<Item>::InsertBefore(list.Root(), b.node);   // before the head: appends
    ListNode<Item>::InsertBefore(b.node, b.node);        // before itself: nothing
    EXPECT_EQ(Values(list), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_TRUE(LinksConsistent(list));
}

TEST(LinkedList, AppendAllClearAndSwap)
{
    Item a(1), b(2), c(3);
    ListHead<Item> first, second;
    first.PushBack(a.node);
    second.PushBack(b.node);
    second.PushBack(c.node);
    first.AppendAll(second);
    EXPECT_EQ(Values(first), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(second.IsEmpty());

    // Swapping with an empty list: the nodes move over with correct back links.
    second.Swap(first);
    EXPECT_EQ(Values(second), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_TRUE(LinksConsistent(first));
    EXPECT_TRUE(LinksConsistent(second));

    Item d(4);
    first.PushBack(d.node);
    // Both lists are non-empty here, so each root must take over the other's nodes and each moved
    // node must link back to its new head.
    first.Swap(second);
    EXPECT_EQ(Values(first), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Values(second), (std::vector<int>{4}));
    EXPECT_TRUE(LinksConsistent(first));
    EXPECT_TRUE(LinksConsistent(second));

    ListHead<Item> emptyA, emptyB;
    emptyA.Swap(emptyB);
    EXPECT_TRUE(emptyA.IsEmpty());
    EXPECT_TRUE(emptyB.IsEmpty());
    EXPECT_TRUE(LinksConsistent(emptyA));

    // Clear must also reset every node it held, so a, b and c end with null prev and next rather
    // than links to a stale head.
    first.Clear();
    EXPECT_TRUE(first.IsEmpty());
    for (Item* item : {&a, &b, &c})
    {
        EXPECT_EQ(item->node.GetPrev(), nullptr);
        EXPECT_EQ(item->node.GetNext(), nullptr);
    }
}

TEST(LinkedList, DestroyedNodeLeavesTheList)
{
    ListHead<Item> list;
    Item a(1);
    {
        // b goes out of scope while still linked; the test expects its destruction to unlink it,
        // leaving only 1 and intact links around a.
        Item b(2);
        list.PushBack(a.node);
        list.PushBack(b.node);
    }
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
    EXPECT_TRUE(LinksConsistent(list));
}
