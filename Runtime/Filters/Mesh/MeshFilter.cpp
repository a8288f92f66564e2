/*
 * Keeps a game object's mesh renderer showing the mesh this component names. The mesh is pushed to
 * the renderer on load, when the component-added message arrives and whenever it is set.
 * SetSharedMesh looks up a renderer of exactly the MeshRenderer class and always sets it, while
 * AssignMeshToRenderer accepts derived renderers and sets only when the mesh differs.
 */
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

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

namespace
{
void OnDidAddComponent(Object* receiver, int, MessagePayload&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}
} // namespace

void MeshFilter::InitializeClass()
{
    // Data saved under the field m_LodMesh, or with the type PPtr<LodMesh>, is read into m_Mesh.
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterTypeRename("PPtr<LodMesh>", "PPtr<Mesh>");
    RegisterMessageHandler(GetClassIDStatic(), kDidAddComponent, &OnDidAddComponent, kComponentMessageParameter);
}

void MeshFilter::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    if (Vezud::GameObject* gameObject = GetGameObjectPtr())
        if (auto* renderer =
                static_cast<MeshRenderer*>(gameObject->QueryComponentExact(MeshRenderer::GetClassIDStatic())))
            renderer->SetSharedMesh(mesh);
}

void MeshFilter::SetSharedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* current = m_Mesh.Get();
    Mesh* instance = Mesh::GetInstanceForOwner(current, *this);
    // Only when a copy or a new mesh was made does the filter switch to it, which also hands it to
    // the renderer.
    if (instance != current)
        SetSharedMesh(instance);
    return instance;
}

void MeshFilter::AssignMeshToRenderer()
{
    Vezud::GameObject* gameObject = GetGameObjectPtr();
    // Without a game object there is no renderer to update.
    if (gameObject == nullptr)
        return;
    if (auto* renderer =
            static_cast<MeshRenderer*>(gameObject->QueryComponentDerived(MeshRenderer::GetClassIDStatic())))
        if (renderer->GetSharedMesh() != m_Mesh)
            renderer->SetSharedMesh(m_Mesh);
}
