/*
 * Implements TypeTree copying, dotted-path lookup, minimum binary size and tree generation for a
 * live object. It also keeps a process-wide registry of type and field renames behind one mutex.
 * Each node's copy repoints its own direct children's m_Father, and copying the child list copies
 * every child the same way. So a whole copied subtree ends up pointing into the copy rather than
 * into the source. GenerateTypeTree drives a TypeTreeTransfer over the object's own BuildTypeTree,
 * passing the instance size so that field offsets can be recorded.
 */
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

#include <cstring>
#include <map>
#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "Runtime/Threads/Mutex.h"

// m_Father starts null: the copy is a root until a parent's RepointChildren adopts it.
TypeTree::TypeTree(const TypeTree& other)
    : m_Children(other.m_Children)
    , m_Father(nullptr)
    , m_Type(other.m_Type)
    , m_Name(other.m_Name)
    , m_ByteSize(other.m_ByteSize)
    , m_Index(other.m_Index)
    , m_IsArray(other.m_IsArray)
    , m_Version(other.m_Version)
    , m_MetaFlag(other.m_MetaFlag)
    , m_ByteOffset(other.m_ByteOffset)
    , m_DirectPtr(other.m_DirectPtr)
{
    // The list copy still has children whose m_Father points into the source tree. This step makes
    // them point at the copy.
    RepointChildren();
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    // Without this guard, self-assignment would copy a list onto itself for no gain.
    if (this == &other)
        return *this;
    // m_Father is never assigned from other, so the node keeps its place in its own tree.
    m_Children = other.m_Children;
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    m_ByteOffset = other.m_ByteOffset;
    m_DirectPtr = other.m_DirectPtr;
    RepointChildren();
    return *this;
}

void TypeTree::RepointChildren()
{
    for (TypeTree& child : m_Children)
        child.m_Father = this;
}

// Assigning a default tree resets sizes, index and offset to -1 and the version to 1, and drops
// the children. Because operator= leaves m_Father alone, a cleared child stays attached to its
// parent.
void TypeTree::Clear()
{
    *this = TypeTree();
}

// Each dot-separated component must equal a whole child name, and the first match at each level
// wins. For "m_Box.m_Center.y" the loop descends three levels. "m_Box." fails because its last
// component is empty and no child has an empty name.
const TypeTree* TypeTree::FindChildByPath(const char* path) const
{
    const TypeTree* node = this;
    const char* component = path;
    while (true)
    {
        const char* dot = std::strchr(component, '.');
        size_t length = dot != nullptr ? size_t(dot - component) : std::strlen(component);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
            if (child.m_Name.size() == length && child.m_Name.compare(0, length, component, length) == 0)
            {
                found = &child;
                break;
            }
        if (found == nullptr)
            return nullptr;
        node = found;
        if (dot == nullptr)
            return node;
        component = dot + 1;
    }
}

// Arrays count only their 4-byte count, because they may hold zero elements. Leaves with size -1
// count 0, and composites sum their children. A PPtr gives 4 + 4 = 8, and the test entry type
// gives 4 + 4 + 8 = 16.
size_t MinimumByteSize(const TypeTree& tree)
{
    if (tree.m_IsArray)
        return 4;
    if (tree.m_Children.empty())
        return tree.m_ByteSize > 0 ? size_t(tree.m_ByteSize) : 0;
    size_t total = 0;
    for (const TypeTree& child : tree.m_Children)
        total += MinimumByteSize(child);
    return total;
}

// The tree is cleared first so that a reused tree does not keep old children. A class with no
// record gives size 0, so no offset passes the range check and every m_ByteOffset stays -1.
void GenerateTypeTree(Object& object, TypeTree& tree, UInt32 transferFlags)
{
    tree.Clear();
    const ClassRecord* record = ClassIDToClassRecord(object.GetClassID());
    int size = record != nullptr ? record->instanceSize : 0;
    TypeTreeTransfer transfer(tree, transferFlags, &object, size);
    object.BuildTypeTree(transfer);
}

// ---- rename registries -----------------------------------------------------------------------

namespace
{
// Every registration is kept as its own entry; equal keys stay in insertion order.
typedef std::multimap<std::string, std::string> TypeRenames;
// Keyed by (class name, new field name). The set collapses repeated old names and holds them
// sorted.
typedef std::map<std::pair<std::string, std::string>, std::set<std::string>> FieldRenames;

struct RenameRegistry
{
    Mutex mutex;
    TypeRenames types;
    FieldRenames fields;
};

// The registry is allocated on first use and never deleted, so calls made during static
// destruction still find it.
RenameRegistry& GetRenameRegistry()
{
    // Lives until exit.
    static RenameRegistry* registry = VEZUD_NEW(RenameRegistry, kMemPermanent)();
    return *registry;
}
} // namespace

void RegisterTypeRename(const char* oldTypeName, const char* newTypeName)
{
    RenameRegistry& registry = GetRenameRegistry();
    Mutex::AutoLock lock(registry.mutex);
    // The multimap's emplace places the new entry after existing equal keys. That is what keeps
    // GetTypeRenames in registration order.
    registry.types.emplace(oldTypeName, newTypeName);
}

void RegisterFieldRename(const char* className, const char* oldFieldName, const char* newFieldName)
{
    RenameRegistry& registry = GetRenameRegistry();
    Mutex::AutoLock lock(registry.mutex);
    // A repeated old name for the same class and new name is stored once.
    registry.fields[std::make_pair(std::string(className), std::string(newFieldName))].insert(oldFieldName);
}

std::list<std::string> GetTypeRenames(const char* oldTypeName)
{
    RenameRegistry& registry = GetRenameRegistry();
    Mutex::AutoLock lock(registry.mutex);
    std::list<std::string> result;
    // An unregistered name gives an empty range and so an empty list.
    auto range = registry.types.equal_range(oldTypeName);
    for (auto it = range.first; it != range.second; ++it)
        result.push_back(it->second);
    return result;
}

std::list<std::string> GetFieldRenames(const char* className, const char* newFieldName)
{
    RenameRegistry& registry = GetRenameRegistry();
    Mutex::AutoLock lock(registry.mutex);
    std::list<std::string> result;
    auto it = registry.fields.find(std::make_pair(std::string(className), std::string(newFieldName)));
    if (it != registry.fields.end())
        result.assign(it->second.begin(), it->second.end());
    return result;
}
