#include "Runtime/Filters/Mesh/MeshFilter.h"

IMPLEMENT_OBJECT_CLASS(MeshFilter)

MeshFilter::MeshFilter(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
{
}

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 2048);
}
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
