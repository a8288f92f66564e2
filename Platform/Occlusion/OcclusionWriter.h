#pragma once

#include <cstdint>
#include <vector>

// Builds an occlusion block in the kit's format.
namespace Occlusion
{
class Writer
{
public:
    void AddObject(int userIndex, const float* boxMin, const float* boxMax);
    void AddGate(int userIndex, const float* boxMin, const float* boxMax);
    // Object numbers visible from the cell, and per gate (by number) the objects it hides while closed.
    void AddCell(const float* boxMin, const float* boxMax, const std::vector<int>& visibleObjects,
                 const std::vector<std::vector<int>>& hiddenByGate);
    int GetObjectCount() const { return int(m_Objects.size()); }
    int GetGateCount() const { return int(m_Gates.size()); }
    // Object numbers outside the objects added are dropped.
    std::vector<uint8_t> Write() const;

private:
    struct Entry
    {
        int32_t userIndex;
        float min[3];
        float max[3];
    };
    struct Cell
    {
        float min[3];
        float max[3];
        std::vector<int> visible;
        std::vector<std::vector<int>> hidden;
    };
    std::vector<Entry> m_Objects;
    std::vector<Entry> m_Gates;
    std::vector<Cell> m_Cells;
};
} // namespace Occlusion
