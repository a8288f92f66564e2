/*
 * Serializes a PreloadData object: its base-class fields, then its list of asset references.
 */
#include "Runtime/Misc/PreloadData.h"

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Assets);
}
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
IMPLEMENT_OBJECT_CLASS(PreloadData)
