#pragma once

#include "Platform/Physics/Physics.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// A surface: friction, bounciness, how two surfaces combine them and an optional second friction direction.
// Each loaded material owns one SDK material in the physics manager's main scene; colliders put its index on
// their shapes. A material whose values the SDK refused has no SDK material and index -1: every call on it is
// skipped. Main thread only.
class PhysicMaterial : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject, 134, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    PhysicMaterial(MemoryLabel label, ObjectCreationMode mode);
    // Releases the SDK material.
    ~PhysicMaterial() override;

    // The class, and the old name of the bounciness (known to the tools, which run no initialisers).
    static void RegisterClassAndFieldRenames();

    void ResetToDefaults() override;
    // Creates or reloads the SDK material from the fields (bounciness clamped to [0, 1]).
    void OnAfterLoad(int mode) override;

    // Each stores the value and sets it on the SDK material; the bounciness unclamped, and re-copied onto scene
    // material 0 when this is the default material.
    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    void SetBounciness(float value);

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    float GetStaticFriction2() const { return m_StaticFriction2; }
    int GetFrictionCombine() const { return m_FrictionCombine; }
    int GetBounceCombine() const { return m_BounceCombine; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetFrictionDirection2(const Vector3f& direction) { m_FrictionDirection2 = direction; }
    void SetFrictionCombine(int mode) { m_FrictionCombine = mode; }
    void SetBounceCombine(int mode) { m_BounceCombine = mode; }

    // -1 without an SDK material.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    Physics::Material* GetSDKMaterial() const { return m_Material; }
    SInt32 GetOwner() const { return m_Owner; }

    // Scene material 0 takes this material's SDK values.
    void CopyToDefaultMaterial();
    // Scene re-creation: the SDK values into saved (the fields' when there is no SDK material; may be null), the
    // SDK material released; then a new one in the new scene from them.
    void ReleaseSDKMaterial(Physics::MaterialDesc* saved);
    void RecreateSDKMaterial(const Physics::MaterialDesc& saved);

    // The material itself when it already belongs to the owner; else a new copy owned by it, named after the
    // material with " (Instance)", or "Default (Instance)" with the reset values when there is no material.
    static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, Object* owner);

private:
    Physics::MaterialDesc BuildDesc() const;
    void UpdateFrictionDirection2();
    void CopyToDefaultIfDefault();

    Vector3f m_FrictionDirection2;
    int m_FrictionCombine;
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    float m_DynamicFriction2;
    float m_StaticFriction2;
    int m_MaterialIndex;
    Physics::Material* m_Material;
    SInt32 m_Owner;
};
