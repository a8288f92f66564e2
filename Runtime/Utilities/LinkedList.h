#pragma once

#include <cstddef>

// Intrusive doubly linked list. Each object embeds its own node; the list is circular through its head.
// A node is linked exactly when prev is non-null. Neither the list nor the nodes own the objects.
class ListElement
{
public:
    ListElement()
        : m_Prev(nullptr)
        , m_Next(nullptr)
    {
    }
    ~ListElement() { RemoveFromList(); }
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    ListElement* GetPrev() const { return m_Prev; }
    ListElement* GetNext() const { return m_Next; }

    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Next->m_Prev = m_Prev;
        m_Prev->m_Next = m_Next;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    // Links node immediately before this element (a head: appends). A linked node is moved.
    void InsertBefore(ListElement& node)
    {
        if (&node == this)
            return;
        node.RemoveFromList();
        node.m_Prev = m_Prev;
        node.m_Next = this;
        m_Prev->m_Next = &node;
        m_Prev = &node;
    }

protected:
    template <class T> friend class ListHead;
    ListElement* m_Prev;
    ListElement* m_Next;
};

template <class T> class ListNode : public ListElement
{
public:
    explicit ListNode(T* data = nullptr)
        : m_Data(data)
    {
    }
    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    ListNode* GetNextNode() const { return static_cast<ListNode*>(m_Next); }

    // Links node immediately before position; a head as position appends, its first node prepends.
    static void InsertBefore(ListElement& position, ListNode& node) { position.InsertBefore(node); }

private:
    T* m_Data;
};

template <class T> class ListHead
{
public:
    typedef ListNode<T> Node;

    ListHead() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~ListHead() { Clear(); }
    ListHead(const ListHead&) = delete;
    ListHead& operator=(const ListHead&) = delete;

    bool IsEmpty() const { return m_Root.m_Next == &m_Root; }
    Node* First() const { return IsEmpty() ? nullptr : static_cast<Node*>(m_Root.m_Next); }
    Node* Last() const { return IsEmpty() ? nullptr : static_cast<Node*>(m_Root.m_Prev); }
    ListElement& Root() { return m_Root; }

    void PushBack(Node& node) { m_Root.InsertBefore(node); }
    void PushFront(Node& node) { m_Root.m_Next->InsertBefore(node); }

    // Moves every node of other, in order, to the end of this list.
    void AppendAll(ListHead& other)
    {
        if (&other == this || other.IsEmpty())
            return;
        ListElement* first = other.m_Root.m_Next;
        ListElement* last = other.m_Root.m_Prev;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
    }

    // Moves the first node to the end of other and returns it; null when this list is empty.
    Node* MoveFirstToBackOf(ListHead& other)
    {
        ListElement* node = m_Root.m_Next;
        if (node == &m_Root || &other == this)
            return nullptr;
        m_Root.m_Next = node->m_Next;
        node->m_Next->m_Prev = &m_Root;
        node->m_Prev = other.m_Root.m_Prev;
        node->m_Next = &other.m_Root;
        other.m_Root.m_Prev->m_Next = node;
        other.m_Root.m_Prev = node;
        return static_cast<Node*>(node);
    }

    // Every former node ends unlinked.
    void Clear()
    {
        ListElement* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            ListElement* next = node->m_Next;
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        m_Root.m_Prev = m_Root.m_Next = &m_Root;
    }

    size_t Size() const
    {
        size_t count = 0;
        for (const ListElement* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

    void Swap(ListHead& other)
    {
        if (&other == this)
            return;
        ListElement* prev = m_Root.m_Prev;
        ListElement* next = m_Root.m_Next;
        m_Root.m_Prev = other.m_Root.m_Prev;
        m_Root.m_Next = other.m_Root.m_Next;
        other.m_Root.m_Prev = prev;
        other.m_Root.m_Next = next;
        Relink(other);
        other.Relink(*this);
    }

    class iterator
    {
    public:
        explicit iterator(ListElement* node)
            : m_Node(node)
        {
        }
        Node& operator*() const { return *static_cast<Node*>(m_Node); }
        Node* operator->() const { return static_cast<Node*>(m_Node); }
        iterator& operator++()
        {
            m_Node = m_Node->GetNext();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Node == other.m_Node; }
        bool operator!=(const iterator& other) const { return m_Node != other.m_Node; }

    private:
        ListElement* m_Node;
    };
    iterator begin() { return iterator(m_Root.m_Next); }
    iterator end() { return iterator(&m_Root); }

private:
    // After a swap: fields that point at the other head mean that list was empty.
    void Relink(ListHead& other)
    {
        if (m_Root.m_Next == &other.m_Root)
            m_Root.m_Next = &m_Root;
        if (m_Root.m_Prev == &other.m_Root)
            m_Root.m_Prev = &m_Root;
        m_Root.m_Next->m_Prev = &m_Root;
        m_Root.m_Prev->m_Next = &m_Root;
    }

    ListElement m_Root;
};
