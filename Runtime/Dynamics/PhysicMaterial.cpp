/*
 * Keeps a surface's friction and bounciness values as fields and mirrors them into one SDK
 * material in the main scene. OnAfterLoad creates or reloads that SDK material from the fields,
 * sets or clears the second friction direction, and re-copies the values onto scene material 0
 * when this material is the manager's default. The setters write through to the SDK material when
 * one exists. ReleaseSDKMaterial and RecreateSDKMaterial carry a material across a scene reset.
 * GetInstantiatedMaterial hands out per-owner copies.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

IMPLEMENT_OBJECT_CLASS(PhysicMaterial)

PhysicMaterial::PhysicMaterial(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_FrictionDirection2(0.0F, 0.0F, 0.0F)
    , m_FrictionCombine(0)
    , m_BounceCombine(0)
    , m_DynamicFriction(0.4F)
    , m_StaticFriction(0.4F)
    , m_Bounciness(0.0F)
    , m_DynamicFriction2(0.0F)
    , m_StaticFriction2(0.0F)
    , m_MaterialIndex(-1)
    , m_Material(nullptr)
    , m_Owner(0)
{
}

// After CleanupPhysicsClass the handle is already null and the scene gone, so nothing is released
// twice.
PhysicMaterial::~PhysicMaterial()
{
    Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
    if (m_Material != nullptr && scene != nullptr)
        scene->ReleaseMaterial(*m_Material);
}

// Only the values are written; the SDK handle, its index and the owner are not, so a read material
// has no SDK material until OnAfterLoad runs.
template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", kScriptField);
    transfer.Transfer(m_StaticFriction, "staticFriction", kScriptField);
    transfer.Transfer(m_Bounciness, "bounciness", kScriptField);
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

void PhysicMaterial::RegisterClassAndFieldRenames()
{
    RegisterClass();
    // Files that still use the old name "bouncyness" load into the bounciness field.
    RegisterFieldRename("PhysicMaterial", "bouncyness", "bounciness");
}

// Resets the same values the constructor sets; the SDK material, index and owner stay as they are.
void PhysicMaterial::ResetToDefaults()
{
    m_FrictionDirection2 = Vector3f(0.0F, 0.0F, 0.0F);
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.4F;
    m_StaticFriction = 0.4F;
    m_Bounciness = 0.0F;
    m_DynamicFriction2 = 0.0F;
    m_StaticFriction2 = 0.0F;
}

Physics::MaterialDesc PhysicMaterial::BuildDesc() const
{
    Physics::MaterialDesc desc;
    desc.dynamicFriction = m_DynamicFriction;
    desc.staticFriction = m_StaticFriction;
    // Restitution is clamped here, so a bounciness of 1.5 loads as 1 and -0.2 as 0, while the
    // field keeps the value as set.
    desc.restitution = std::clamp(m_Bounciness, 0.0F, 1.0F);
    desc.dynamicFrictionV = m_DynamicFriction2;
    desc.staticFrictionV = m_StaticFriction2;
    desc.frictionCombineMode = m_FrictionCombine;
    desc.restitutionCombineMode = m_BounceCombine;
    return desc;
}

void PhysicMaterial::OnAfterLoad(int)
{
    Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
    if (scene == nullptr)
        return;
    const Physics::MaterialDesc desc = BuildDesc();
    // Reloading an existing SDK material keeps its index; only a new one takes a new index.
    if (m_Material != nullptr)
        m_Material->LoadFromDesc(desc);
    else
    {
        // A refused description is reported by the SDK; the material then stays without one.
        m_Material = scene->CreateMaterial(desc);
        m_MaterialIndex = m_Material != nullptr ? int(m_Material->GetMaterialIndex()) : -1;
    }
    // A material the SDK refused skips the direction and the default copy, which both need the SDK
    // material.
    if (m_Material == nullptr)
        return;
    UpdateFrictionDirection2();
    CopyToDefaultIfDefault();
}

void PhysicMaterial::UpdateFrictionDirection2()
{
    const Vector3f& d = m_FrictionDirection2;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Directions shorter than 0.1 count as none. For example, (0, 0.05, 0) clears the flag and the
    // direction, and (0, 2, 0) sets the flag with direction (0, 1, 0).
    if (length < 0.1F)
    {
        m_Material->SetDirOfAnisotropy(Physics::Vec3{0.0F, 0.0F, 0.0F});
        m_Material->SetFlags(m_Material->GetFlags() & ~UInt32(Physics::kMaterialAnisotropic));
    }
    else
    {
        m_Material->SetDirOfAnisotropy(Physics::Vec3{d.x / length, d.y / length, d.z / length});
        m_Material->SetFlags(m_Material->GetFlags() | Physics::kMaterialAnisotropic);
    }
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    m_DynamicFriction = value;
    if (m_Material != nullptr)
        m_Material->SetDynamicFriction(value);
}

void PhysicMaterial::SetStaticFriction(float value)
{
    m_StaticFriction = value;
    if (m_Material != nullptr)
        m_Material->SetStaticFriction(value);
}

void PhysicMaterial::SetBounciness(float value)
{
    m_Bounciness = value;
    if (m_Material == nullptr)
        return;
    // Passed unclamped, unlike the load path, so a set value of 1.5 reaches the SDK as 1.5.
    m_Material->SetRestitution(value);
    CopyToDefaultIfDefault();
}

void PhysicMaterial::CopyToDefaultIfDefault()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The manager caches the default's instance ID in ApplyDefaultMaterial; without a manager
    // nothing is copied.
    if (manager != nullptr && manager->GetCachedDefaultMaterialID() == GetInstanceID())
        CopyToDefaultMaterial();
}

void PhysicMaterial::CopyToDefaultMaterial()
{
    Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
    if (m_Material == nullptr || scene == nullptr)
        return;
    Physics::MaterialDesc desc;
    // The whole SDK description, flags and friction direction included, is copied onto scene
    // material 0.
    m_Material->SaveToDesc(desc);
    scene->GetMaterialFromIndex(0)->LoadFromDesc(desc);
}

void PhysicMaterial::ReleaseSDKMaterial(Physics::MaterialDesc* saved)
{
    if (saved != nullptr)
    {
        // A refused material has no SDK values to save, so its fields are built into a description
        // instead.
        if (m_Material != nullptr)
            m_Material->SaveToDesc(*saved);
        else
            *saved = BuildDesc();
    }
    Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
    if (m_Material != nullptr && scene != nullptr)
        scene->ReleaseMaterial(*m_Material);
    m_Material = nullptr;
}

void PhysicMaterial::RecreateSDKMaterial(const Physics::MaterialDesc& saved)
{
    Physics::Scene* scene = PhysicsManager::GetDynamicsScene();
    if (scene == nullptr)
        return;
    // The new material may land at another index, which is stored again; if the SDK refuses it the
    // index becomes -1.
    m_Material = scene->CreateMaterial(saved);
    m_MaterialIndex = m_Material != nullptr ? int(m_Material->GetMaterialIndex()) : -1;
    // OnAfterLoad then reloads the new SDK material from the fields and reapplies the friction
    // direction and the default copy.
    if (m_Material != nullptr)
        OnAfterLoad(0);
}

PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, Object* owner)
{
    // No owner counts as ID 0, which is the owner of every material not made here, so an asset
    // asked for with no owner is returned as itself.
    const SInt32 ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material != nullptr && material->m_Owner == ownerID)
        return material;
    PhysicMaterial* instance = ProduceObject<PhysicMaterial>();
    // The copy starts from the reset values, then takes all eight fields of the source when there
    // is one.
    instance->ResetToDefaults();
    if (material != nullptr)
    {
        instance->SetName((material->GetName() + " (Instance)").c_str());
        instance->m_FrictionDirection2 = material->m_FrictionDirection2;
        instance->m_FrictionCombine = material->m_FrictionCombine;
        instance->m_BounceCombine = material->m_BounceCombine;
        instance->m_DynamicFriction = material->m_DynamicFriction;
        instance->m_StaticFriction = material->m_StaticFriction;
        instance->m_Bounciness = material->m_Bounciness;
        instance->m_DynamicFriction2 = material->m_DynamicFriction2;
        instance->m_StaticFriction2 = material->m_StaticFriction2;
    }
    else
        instance->SetName("Default (Instance)");
    instance->m_Owner = ownerID;
    // Gives the copy its own SDK material, so its index differs from the source's.
    instance->OnAfterLoad(0);
    return instance;
}
