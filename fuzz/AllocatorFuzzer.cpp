// Drives the temporary and default allocators with byte-chosen sequences of allocations,
// reallocations and frees, checking contents and counters.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// Reads the input three bytes at a time, each step allocating, reallocating or freeing a block
// under the default or temp label. Each live block is kept filled with a byte taken from its
// step's index. Contents are checked before each reallocate and free, and again when the remaining
// blocks are freed in reverse at the end. A content mismatch, or a null or misaligned pointer,
// traps. The temp allocator must then report zero used bytes before it is destroyed.
struct Block
{
    unsigned char* pointer;
    size_t size;
    MemoryLabel label;
    unsigned char fill;
};

void Check(const Block& block)
{
    for (size_t i = 0; i < block.size; ++i)
        if (block.pointer[i] != block.fill)
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryManager& manager = GetMemoryManager();
    manager.CreateThreadTempAllocator(0x2000);
    std::vector<Block> blocks;
    for (size_t i = 0; i + 2 < size; i += 3)
    {
        // The low two bits pick the step: 0 or 1 allocate, 2 reallocates, 3 frees; bit 2 picks the
        // temp label.
        int op = data[i] % 4;
        // For bytes 0x12 0x35, amount = 0x125 = 293 and alignment = 1 << 1 = 2; amount runs 0 to
        // 4095 and alignment 1 to 128.
        size_t amount = (size_t(data[i + 1]) << 4) | (data[i + 2] & 15);
        int alignment = 1 << (data[i + 2] >> 5);
        MemoryLabel label = (data[i] & 4) ? kMemDefaultTemp : kMemDefault;
        // With no live blocks every step allocates, so reallocate and free always have a target.
        if (op <= 1 || blocks.empty())
        {
            unsigned char* pointer =
                static_cast<unsigned char*>(AllocateWithLabel(amount, alignment, label, 0, __FILE__, __LINE__));
            // Zero-byte allocations are neither checked nor recorded.
            if (amount == 0)
                continue;
            if (pointer == nullptr || reinterpret_cast<uintptr_t>(pointer) % alignment != 0)
                __builtin_trap();
            unsigned char fill = static_cast<unsigned char>(i);
            std::memset(pointer, fill, amount);
            blocks.push_back(Block{pointer, amount, label, fill});
        }
        else if (op == 2)
        {
            // amount doubles as the index, taken modulo the live count.
            Block& block = blocks[amount % blocks.size()];
            Check(block);
            // amount + 1, so the new size is never zero.
            size_t newSize = amount + 1;
            void* moved = ReallocateWithLabel(block.pointer, newSize, alignment, block.label, 0, __FILE__, __LINE__);
            if (moved == nullptr || reinterpret_cast<uintptr_t>(moved) % alignment != 0)
                __builtin_trap();
            block.pointer = static_cast<unsigned char*>(moved);
            // Only the prefix that both sizes share must survive the move.
            for (size_t k = 0; k < block.size && k < newSize; ++k)
                if (block.pointer[k] != block.fill)
                    __builtin_trap();
            block.size = newSize;
            std::memset(block.pointer, block.fill, block.size);
        }
        else
        {
            size_t index = amount % blocks.size();
            Check(blocks[index]);
            DeallocateWithLabel(blocks[index].pointer, blocks[index].label);
            blocks.erase(blocks.begin() + index);
        }
    }
    for (size_t i = blocks.size(); i-- > 0;)
    {
        Check(blocks[i]);
        DeallocateWithLabel(blocks[i].pointer, blocks[i].label);
    }
    BaseAllocator* temp = manager.GetAllocatorForLabel(kMemDefaultTemp);
    if (temp->UsedBytes() != 0)
        __builtin_trap();
    manager.DestroyThreadTempAllocator();
    return 0;
}
