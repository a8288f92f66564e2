#pragma once

#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Utilities/Types.h"

// A built-in GPU-program matrix as a program binds it: value index -1 when not bound.
struct BuiltinMatrixParamBinding
{
    int index = -1;
    UInt16 rows = 0;
    UInt16 columns = 0;
};

// The parameters one GPU program reads, collected while its text is parsed: value parameters (vectors and
// matrices) by property ID, texture parameters, and the bindings of the built-in GPU-program matrices. The
// value records sort by property ID once all are added (MakeReady).
class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        int nameID;
        int index;
        int rowCount;
        UInt8 rowCountByte;
        UInt8 columnCount;
    };
    struct IndexEntry
    {
        int nameID;
        int position; // in the value array
    };
    struct TextureParameter
    {
        int nameID;
        int unit;
        int dimension;
    };
    enum Status
    {
        kStatusEmpty = 0,
        kStatusDirty = 1,
        kStatusReady = 2
    };

    void AddVectorParam(int index, int dimension, const char* name);
    // A built-in GPU-program matrix only fills its binding; any other becomes a value parameter.
    void AddMatrixParam(int index, const char* name, int rows, int columns);
    void AddTextureParam(const char* name, int unit, int dimension);
    // Sorts the values and rebuilds both indexes when parameters came since the last call.
    void MakeReady();

    const std::vector<ValueParameter>& GetValueParams() const { return m_Values; }
    const std::vector<IndexEntry>& GetVectorIndex() const { return m_VectorIndex; }
    const std::vector<IndexEntry>& GetMatrixIndex() const { return m_MatrixIndex; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_Textures; }
    const BuiltinMatrixParamBinding& GetBuiltinMatrixParam(int which) const { return m_BuiltinMatrices[which]; }
    int GetValueBufferSize() const { return m_ValueBufferSize; }
    int GetStatus() const { return m_Status; }
    int GetSortCount() const { return m_SortCount; }

private:
    std::vector<ValueParameter> m_Values;
    std::vector<IndexEntry> m_VectorIndex;
    std::vector<IndexEntry> m_MatrixIndex;
    std::vector<TextureParameter> m_Textures;
    BuiltinMatrixParamBinding m_BuiltinMatrices[kBuiltinGpuMatrixParamCount];
    int m_ValueBufferSize = 0;
    int m_Status = kStatusEmpty;
    int m_SortCount = 0;
};
