#pragma once

#include "Runtime/Utilities/Types.h"

// Meta flags of a field, given by the class's transfer template and kept in the type tree.
typedef UInt32 TransferMetaFlags;
constexpr TransferMetaFlags kNoTransferFlags = 0;
constexpr TransferMetaFlags kHideInEditorMask = 0x1;
constexpr TransferMetaFlags kNotEditableMask = 0x10;
constexpr TransferMetaFlags kStrongPPtrMask = 0x40;
constexpr TransferMetaFlags kByteSizeScriptField = 0x100;
constexpr TransferMetaFlags kScriptField = 0x800;
constexpr TransferMetaFlags kIgnoreWithTypeTreeIndex = 0x1000;
constexpr TransferMetaFlags kAlignBytesFlag = 0x4000;
constexpr TransferMetaFlags kAnyChildUsesAlignBytesFlag = 0x8000;
constexpr TransferMetaFlags kAnimationChannelFlag = 0x200000;
// A bit field: editors show and compare it bit by bit.
constexpr TransferMetaFlags kGenerateBitwiseDifferences = 0x400000;

// Transfer flags, one word handed to every visitor.
typedef UInt32 TransferInstructionFlags;
constexpr TransferInstructionFlags kNoTransferInstructionFlags = 0;
// Object references are file-local (file ID, path ID) pairs converted through the persistent manager.
constexpr TransferInstructionFlags kReadWriteFromSerializedFile = 0x1;
// Fields carrying kIgnoreWithTypeTreeIndex get index -1 in the type tree.
constexpr TransferInstructionFlags kIgnoreExcludedFieldIndices = 0x20;
constexpr TransferInstructionFlags kFileFlagOpened = 0x100;
constexpr TransferInstructionFlags kThreadedSerialization = 0x800000;
constexpr TransferInstructionFlags kFileFlagBuiltinResources = 0x1000000;
