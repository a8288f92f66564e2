/*
 * Builds a TypeTree while a transfer visits fields. Every BeginTransfer must be matched by an
 * EndTransfer, with m_Current acting as the cursor that moves down and back up. The first Begin
 * fills the root, and each later one appends a child of the current node. End adds the child's
 * byte size into its parent, and a -1 from any child spreads -1 upward. Array and typeless
 * transfers expand into fixed child shapes: a "size" node plus a sample "data" element.
 */
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& root, TransferInstructionFlags flags, void* objectAddress, int objectSize)
    : TransferBase(flags)
    , m_Root(root)
    , m_ObjectAddress(objectAddress)
    , m_ObjectSize(objectSize)
{
}

// Children inherit their parent's meta flags, except the any-child-aligns flag, which only travels
// upward in EndTransfer. Indices count up in visit order, so excluded fields consume no number. An
// offset is recorded only when the address lies in [0, objectSize) of the described object.
void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, void* address, TransferMetaFlags metaFlags)
{
    TypeTree* node;
    if (m_Current == nullptr)
    {
        node = &m_Root;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        m_Current->m_Children.emplace_back();
        node = &m_Current->m_Children.back();
        node->m_Father = m_Current;
        node->m_MetaFlag = (metaFlags | m_Current->m_MetaFlag) & ~kAnyChildUsesAlignBytesFlag;
    }
    node->m_Type = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;
    if ((node->m_MetaFlag & kIgnoreWithTypeTreeIndex) != 0 && (m_Flags & kIgnoreExcludedFieldIndices) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_NextIndex++;
    m_Current = node;
    // With no object address, or a field with no address, m_ByteOffset keeps its default of -1.
    if (m_ObjectAddress != nullptr && address != nullptr)
    {
        ptrdiff_t offset = static_cast<char*>(address) - static_cast<char*>(m_ObjectAddress);
        if (offset >= 0 && offset < m_ObjectSize)
            node->m_ByteOffset = SInt32(offset);
    }
    node->m_DirectPtr = address;
}

// Ending the root only moves the cursor back to null. Otherwise the child's size is added to its
// parent, so Vector3f becomes 4 + 4 + 4 = 12. The child's any-child-aligns flag is also copied up,
// which carries an Align deep in the tree up to every ancestor.
void TypeTreeTransfer::EndTransfer()
{
    TypeTree* child = m_Current;
    m_Current = child->m_Father;
    if (m_Current == nullptr)
        return;
    if (m_Current->m_ByteSize == -1 || child->m_ByteSize == -1)
        m_Current->m_ByteSize = -1;
    else
        m_Current->m_ByteSize += child->m_ByteSize;
    if ((child->m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
        m_Current->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

// The array node gets a 4-byte "size" child here. The caller then adds one "data" element before
// EndArrayTransfer.
void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, TransferMetaFlags metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Current->m_IsArray = 1;
    SInt32 size = 0;
    BeginTransfer("size", "SInt32", nullptr, kNoTransferFlags);
    TransferBasicData(size);
    EndTransfer();
}

void TypeTreeTransfer::EndArrayTransfer()
{
    // The element count is not fixed, so the array node is set to -1, and EndTransfer then makes
    // every ancestor -1 too.
    m_Current->m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeTransfer::Align()
{
    // With no field transferred yet there is nothing to mark, so Align does nothing.
    if (m_Current == nullptr || m_Current->m_Children.empty())
        return;
    m_Current->m_Children.back().m_MetaFlag |= kAlignBytesFlag;
    m_Current->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

// A reference is laid out as two 4-byte SInt32 children, 8 bytes in all.
void TypeTreeTransfer::TransferPPtrChildren()
{
    SInt32 value = 0;
    BeginTransfer("m_FileID", "SInt32", nullptr, kHideInEditorMask);
    TransferBasicData(value);
    EndTransfer();
    BeginTransfer("m_PathID", "SInt32", nullptr, kHideInEditorMask);
    TransferBasicData(value);
    EndTransfer();
}

// Laid out as an array of UInt8 named "data", followed by an alignment mark on the array node.
void TypeTreeTransfer::TransferTypeless(UInt32*, const char* name, TransferMetaFlags metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", metaFlags);
    UInt8 element = 0;
    BeginTransfer("data", "UInt8", nullptr, kNoTransferFlags);
    TransferBasicData(element);
    EndTransfer();
    m_TypelessDataMark = true;
    EndArrayTransfer();
    Align();
}

void TypeTreeTransfer::TransferTypelessData(UInt32, void*)
{
    m_TypelessDataMark = false;
}
