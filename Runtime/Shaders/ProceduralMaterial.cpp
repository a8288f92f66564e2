/*
 * Serialization and creation for procedural materials and their inputs. A procedural material
 * transfers its base material first, then the package reference, sizes, texture list, inputs and
 * flags. Clone builds a fresh object through CreateObject and copies those fields, adjusting the
 * flags.
 */
#include "Runtime/Shaders/ProceduralMaterial.h"

#include <vector>

#include "Runtime/Graphics/Texture2D.h"

template <class TransferFunction> void SubstanceInput::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(group);
    TRANSFER(type);
    TRANSFER(value);
    TRANSFER(internalType);
    TRANSFER(internalIndex);
    TRANSFER(internalIdentifier);
    TRANSFER(minimum);
    TRANSFER(maximum);
    TRANSFER(step);
    TRANSFER(flags);
    // The set goes through the transfer as a vector labelled "set". On read, the vector is turned
    // back into a set, which drops duplicates and sorts the values.
    std::vector<UInt32> altered(alteredTexturesUID.begin(), alteredTexturesUID.end());
    transfer.TransferWithTypeString(altered, "alteredTexturesUID", "set");
    if (transfer.IsReading())
        alteredTexturesUID = std::set<UInt32>(altered.begin(), altered.end());
    TRANSFER(enumValues);
    // A read input is marked as not yet applied.
    if (transfer.IsReading())
        flags = (flags & ~0xCu) | 0x8u;
}

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The package is held as a plain object PPtr but is written with its archive type string.
    transfer.TransferWithTypeString(m_SubstancePackage, "m_SubstancePackage", "PPtr<SubstanceArchive>");
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    TRANSFER(m_Textures);
    TRANSFER(m_Inputs);
    TRANSFER(m_Flags);
    TRANSFER(m_AnimationUpdateRate);
}
IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
IMPLEMENT_OBJECT_CLASS(ProceduralMaterial)

ProceduralMaterial* ProceduralMaterial::CreateObject(int mode)
{
    Object* object = Produce(kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    // The instance ID is assigned before the reset and the after-load hook run.
    AssignNewInstanceIDLocked(object);
    ProceduralMaterial* material = static_cast<ProceduralMaterial*>(object);
    material->ResetToDefaults();
    material->OnAfterLoad(mode);
    return material;
}

ProceduralMaterial* ProceduralMaterial::Clone(const ProceduralMaterial& source)
{
    // Created with after-load mode 4 before any field is copied, so the copied values replace the
    // ones CreateObject set.
    ProceduralMaterial* clone = CreateObject(4);
    if (clone == nullptr)
        return nullptr;
    clone->m_SubstancePackage = source.m_SubstancePackage;
    clone->m_Width = source.m_Width;
    clone->m_Height = source.m_Height;
    clone->m_Textures = source.m_Textures;
    clone->m_Inputs = source.m_Inputs;
    // For example, flags 0xFF become 0x55 | 0x88 = 0xDD.
    clone->m_Flags = (source.m_Flags & ~0xAAu) | 0x88u;
    return clone;
}
