#pragma once

#include <memory>
#include <vector>

#include "Platform/Physics/Physics.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/PhysicsRecords.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

class PhysicMaterial;
class Rigidbody;
class PhysicsReports;

// The physics world's settings and its scenes. The SDK, the main scene (simulated, re-created between levels
// when nothing of the old level is left in it) and the dormant scene live from the class initialiser to the
// class clean-up; the manager object comes and goes with the main data. Four settings are SDK parameters, read
// and written through the SDK. Without an SDK nothing here calls it. In the player loop it steps the main scene,
// writes the bodies' poses back parent before child, delivers the trigger, the collision, then the joint-break
// messages of the step, shows interpolated bodies between steps and answers ray casts. Main thread only.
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

    // Once a frame after the scripts' updates: character controllers' transforms on their controllers.
    void SyncControllerTransforms() override;
    // The player loop: before the first fixed step of a frame, awake interpolated bodies back on their simulated
    // poses; each fixed step; after the fixed steps; a zero-length step while time stands still.
    void StoreBodyPoses() override;
    void FixedStep() override;
    void InterpolateBodies() override;
    void StepPaused() override;
    // Over the main scene, by layer mask; a maximum of infinity casts to the largest float.
    bool RaycastAny(const Ray& ray, float maxDistance, int layerMask) override;
    bool CastRay(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask);
    // Nearest first; the next call reuses the vector.
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float maxDistance, int layerMask);

    // Bodies by hierarchy depth, for the write-back order; deeper than 62 goes to the last bucket (logged).
    void AddToDepthBucket(int depth, ListNode<Rigidbody>& node);
    ListHead<InterpolationRecord>& GetInterpolationList() { return m_InterpolationList; }
    // Queued by the scene's reports, delivered by the next fixed step.
    std::vector<TriggerRecord>& GetTriggerRecords() { return m_TriggerRecords; }
    std::vector<ContactRecord>& GetContactRecords() { return m_ContactRecords; }
    std::vector<JointBreakRecord>& GetJointBreakRecords() { return m_JointBreakRecords; }
    // The report objects on the main scene.
    void InstallReports();
    void ReleaseReports();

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
    ListHead<Rigidbody> m_DepthBuckets[64];
    ListHead<InterpolationRecord> m_InterpolationList;
    std::vector<TriggerRecord> m_TriggerRecords;
    std::vector<ContactRecord> m_ContactRecords;
    std::vector<JointBreakRecord> m_JointBreakRecords;
    std::vector<RaycastHit> m_RaycastHits;
    std::unique_ptr<PhysicsReports> m_Reports;
};

// The manager at context index 10; null before the global managers are read.
PhysicsManager* GetPhysicsManagerPtr();
