#pragma once

#include <vector>

#include "Platform/Physics/Physics.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class PhysicMaterial;

// The physics world's settings and its scenes. The SDK, the main scene (simulated, re-created between levels
// when nothing of the old level is left in it) and the dormant scene live from the class initialiser to the
// class clean-up; the manager object comes and goes with the main data. Four settings are SDK parameters, read
// and written through the SDK. Without an SDK nothing here calls it. Main thread only.
class PhysicsManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager, 55, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    // The class, and the old name of the bounce threshold (known to the tools, which run no initialisers).
    static void RegisterClassAndFieldRenames();
    static void InitializePhysicsClass();
    static void CleanupPhysicsClass();
    // Null without an SDK.
    static Physics::SDK* GetSDK();
    static Physics::Scene* GetDynamicsScene();
    static Physics::Scene* GetDormantScene();
    // The dormant scene once, the main scene anew, with timing, contact groups and the two extra materials.
    static void CreateScenes();

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    // Level loading, after the old level's objects are gone.
    void AfterLevelDestroyed() override { ResetSceneIfEmpty(); }
    // Re-creates the main scene when it holds no actors, static shapes or joints; the physic materials move into
    // the new scene with new indices.
    void ResetSceneIfEmpty();

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    // Stored as 1 to 100.
    void SetSolverIterationCount(int count);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    // Switches "OnTransformChanged" of every collider class.
    void SetColliderTransformMessagesEnabled(bool enabled);
    bool GetColliderTransformMessagesEnabled() const { return m_ColliderTransformMessagesEnabled; }
    // Row i, bit j for j >= i: layers i and j collide; the lower triangle is not read.
    void ApplyLayerCollisionMatrix();
    std::vector<UInt32>& GetLayerCollisionMatrix() { return m_LayerCollisionMatrix; }
    // Scene material 0 from the default physic material, or friction 0.6 without one.
    void ApplyDefaultMaterial();
    void SetDefaultMaterial(PhysicMaterial* material);
    // The default material as last resolved; 0 when none.
    SInt32 GetCachedDefaultMaterialID() const { return m_CachedDefaultMaterialID; }
    const std::vector<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }

private:
    Vector3f m_Gravity;
    bool m_RaycastsHitTriggers;
    bool m_ColliderTransformMessagesEnabled;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    SInt32 m_CachedDefaultMaterialID;
    int m_SolverIterationCount;
    std::vector<int> m_ColliderClassIDs;
    std::vector<UInt32> m_LayerCollisionMatrix;
};

// The manager at context index 10; null before the global managers are read.
PhysicsManager* GetPhysicsManagerPtr();
