/*
 * Collects one program's parameters as parsing finds them. In MakeReady, the value records are
 * ordered by property ID, and one lookup list is built for vectors and one for matrices; each
 * entry holds a position in the sorted value array. Value additions mark the set dirty so the next
 * MakeReady sorts again, while built-in matrices and textures never enter the value array.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>

#include "External/shaderlab/Library/PropertyNames.h"

namespace
{
template <class T> bool ByNameID(const T& a, const T& b)
{
    // Used with stable_sort, so records sharing an ID keep the order they were added in.
    return a.nameID < b.nameID;
}
} // namespace

void GpuProgramParameters::AddVectorParam(int index, int dimension, const char* name)
{
    m_Values.push_back({ShaderLab::PropertyNameToID(name), index, 1, 1, static_cast<UInt8>(dimension)});
    m_Status = kStatusDirty;
    // The size grows by a fixed 16 per vector whatever its dimension, 64 per matrix value and 80
    // per texture.
    m_ValueBufferSize += 16;
}

void GpuProgramParameters::AddMatrixParam(int index, const char* name, int rows, int columns)
{
    int builtin = 0;
    if (FindBuiltinMatrixParam(name, builtin))
    {
        m_BuiltinMatrices[builtin] = {index, static_cast<UInt16>(rows), static_cast<UInt16>(columns)};
        // Returns before the dirty mark and the size growth, so a built-in matrix changes neither
        // the value records nor the buffer size.
        return;
    }
    m_Values.push_back(
        {ShaderLab::PropertyNameToID(name), index, 1, static_cast<UInt8>(rows), static_cast<UInt8>(columns)});
    m_Status = kStatusDirty;
    m_ValueBufferSize += 64;
}

void GpuProgramParameters::AddTextureParam(const char* name, int unit, int dimension)
{
    m_Textures.push_back({ShaderLab::PropertyNameToID(name), unit, dimension});
    m_ValueBufferSize += 80;
}

void GpuProgramParameters::MakeReady()
{
    if (m_Status == kStatusDirty)
    {
        std::stable_sort(m_Values.begin(), m_Values.end(), ByNameID<ValueParameter>);
        m_VectorIndex.clear();
        m_MatrixIndex.clear();
        // Positions are taken after the sort. For example, IDs added as 7, 3, 7 sort to 3, 7, 7,
        // giving the entries (3,0), (7,1), (7,2). A record whose row count byte is 1 goes to the
        // vector list, so a one-row matrix lands there too.
        for (int i = 0; i < static_cast<int>(m_Values.size()); ++i)
        {
            const ValueParameter& value = m_Values[i];
            (value.rowCountByte == 1 ? m_VectorIndex : m_MatrixIndex).push_back({value.nameID, i});
        }
        std::stable_sort(m_VectorIndex.begin(), m_VectorIndex.end(), ByNameID<IndexEntry>);
        std::stable_sort(m_MatrixIndex.begin(), m_MatrixIndex.end(), ByNameID<IndexEntry>);
        ++m_SortCount;
    }
    // Status becomes ready even from empty; the sort count rises only on calls that found the set
    // dirty.
    m_Status = kStatusReady;
}
