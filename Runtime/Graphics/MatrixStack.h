#pragma once

#include "Runtime/Math/Matrix4x4.h"

// A fixed-depth stack that saves a matrix on push and hands it back on pop: Push(M) stores M in the slot that
// was on top, so after the matching Pop, GetMatrix returns M.
class MatrixStack
{
public:
    enum
    {
        kMaxDepth = 16
    };

    MatrixStack() { Reset(); }

    void Reset();
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    void Push(const Matrix4x4f& matrix);
    void Pop();
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kMaxDepth]; // all identity at construction
    int m_Depth;
};
