/*
 * Collects objects, gates and cells in memory and serialises them into the little-endian block
 * that LoadData reads: the header, every object entry, every gate entry, then each cell's box, its
 * visible set and one hidden set per gate. Bit sets are sized from the object count at the time
 * Write runs, so cells may be added before all objects are.
 */
#include "Platform/Occlusion/OcclusionWriter.h"

#include <cstring>

#include "Platform/Occlusion/Occlusion.h"

namespace Occlusion
{
namespace
{
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

void PutBox(std::vector<uint8_t>& out, const float* min, const float* max)
{
    for (int i = 0; i < 3; ++i)
        PutFloat(out, min[i]);
    for (int i = 0; i < 3; ++i)
        PutFloat(out, max[i]);
}

void PutBits(std::vector<uint8_t>& out, const std::vector<int>& objects, size_t objectCount)
{
    // One bit per object, rounded up to whole words: 33 objects take two words.
    std::vector<uint32_t> words((objectCount + 31) / 32, 0u);
    for (int object : objects)
        if (object >= 0 && size_t(object) < objectCount)
            words[size_t(object) / 32] |= 1u << (object % 32);
    for (uint32_t word : words)
        PutU32(out, word);
}
} // namespace

void Writer::AddObject(int userIndex, const float* boxMin, const float* boxMax)
{
    Entry entry{userIndex, {boxMin[0], boxMin[1], boxMin[2]}, {boxMax[0], boxMax[1], boxMax[2]}};
    m_Objects.push_back(entry);
}

void Writer::AddGate(int userIndex, const float* boxMin, const float* boxMax)
{
    Entry entry{userIndex, {boxMin[0], boxMin[1], boxMin[2]}, {boxMax[0], boxMax[1], boxMax[2]}};
    m_Gates.push_back(entry);
}

void Writer::AddCell(const float* boxMin, const float* boxMax, const std::vector<int>& visibleObjects,
                     const std::vector<std::vector<int>>& hiddenByGate)
{
    Cell cell{{boxMin[0], boxMin[1], boxMin[2]}, {boxMax[0], boxMax[1], boxMax[2]}, visibleObjects, hiddenByGate};
    m_Cells.push_back(cell);
}

std::vector<uint8_t> Writer::Write() const
{
    std::vector<uint8_t> out;
    PutU32(out, kMagic);
    PutU32(out, kVersion);
    PutU32(out, uint32_t(m_Objects.size()));
    PutU32(out, uint32_t(m_Gates.size()));
    PutU32(out, uint32_t(m_Cells.size()));
    // The reserved header word, which LoadData requires to be zero.
    PutU32(out, 0);
    for (const std::vector<Entry>* entries : {&m_Objects, &m_Gates})
        for (const Entry& entry : *entries)
        {
            PutU32(out, uint32_t(entry.userIndex));
            PutBox(out, entry.min, entry.max);
        }
    // Gates past the end of a cell's hidden list get an empty set, so the cell size stays the same
    // for every cell.
    const std::vector<int> none;
    for (const Cell& cell : m_Cells)
    {
        PutBox(out, cell.min, cell.max);
        PutBits(out, cell.visible, m_Objects.size());
        for (size_t gate = 0; gate < m_Gates.size(); ++gate)
            PutBits(out, gate < cell.hidden.size() ? cell.hidden[gate] : none, m_Objects.size());
    }
    return out;
}
} // namespace Occlusion
