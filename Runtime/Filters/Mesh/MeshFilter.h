#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// Names the mesh (class 43) its game object shows.
class MeshFilter : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Vezud::Component, 33, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshFilter(MemoryLabel label, ObjectCreationMode mode);

    PPtr<Object> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Object> mesh) { m_Mesh = mesh; }

private:
    PPtr<Object> m_Mesh;
};
