#pragma once

#include <list>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/Types.h"

class Object;

// The serialized layout of one object: one node per visited field.
class TypeTree
{
public:
    typedef std::list<TypeTree, STLAllocator<TypeTree, kMemTypeTree>> TypeTreeList;

    TypeTree() = default;
    // Copies the whole subtree; the copied children point at the copy.
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    void Clear();
    // Children in order; null when a path component names no child (whole names only).
    const TypeTree* FindChildByPath(const char* path) const;

    TypeTreeList m_Children;
    TypeTree* m_Father = nullptr;
    std::string m_Type;
    std::string m_Name;
    SInt32 m_ByteSize = -1;
    SInt32 m_Index = -1;
    SInt32 m_IsArray = 0;
    SInt32 m_Version = 1;
    UInt32 m_MetaFlag = 0;
    SInt32 m_ByteOffset = -1;
    void* m_DirectPtr = nullptr;

private:
    void RepointChildren();
};

// The smallest number of bytes the binary form of the tree can take: fixed leaves count their
// size, arrays their count field.
size_t MinimumByteSize(const TypeTree& tree);

// Builds the tree of a live object through its transfer.
void GenerateTypeTree(Object& object, TypeTree& tree, UInt32 transferFlags);

// Old type and field names mapped to the names that replaced them; filled at start-up.
void RegisterTypeRename(const char* oldTypeName, const char* newTypeName);
void RegisterFieldRename(const char* className, const char* oldFieldName, const char* newFieldName);
// The new type names registered for an old one, in registration order.
std::list<std::string> GetTypeRenames(const char* oldTypeName);
// The old field names registered for (class, new name).
std::list<std::string> GetFieldRenames(const char* className, const char* newFieldName);
