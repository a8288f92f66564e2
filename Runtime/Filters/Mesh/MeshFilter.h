#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class Mesh;

// Names the mesh its game object shows and pushes it into the object's mesh renderer.
class MeshFilter : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Vezud::Component, 33, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshFilter(MemoryLabel label, ObjectCreationMode mode);

    void OnAfterLoad(int mode) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    void SetSharedMesh(Mesh* mesh);
    // A mesh of this filter's own that may be changed without changing a shared asset.
    Mesh* GetInstantiatedMesh();
    // Hands the mesh to the object's renderer when the renderer shows another.
    void AssignMeshToRenderer();

    static void InitializeClass();

private:
    PPtr<Mesh> m_Mesh;
};
