/*
 * Fills the class lifecycle registry for the player. Each call pairs a class ID with a register
 * callback and optional initialize and cleanup callbacks, passing null where a class has none.
 * InitializeEngineCore calls this function before InitializeClassRegistry and before
 * ManagerContext assigns the manager class IDs, so both steps run after all of these
 * registrations. The calls are made in the order listed.
 */
#include "Runtime/Misc/RegisterAllClasses.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/VezudScene.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/WebCamTexture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

// The classes of the player in their fixed order; a base class not listed registers with its first derived
// class. The script classes register with the scripting host, which this unit does not link.
void RegisterAllClasses()
{
    // Called ahead of every class registration, and the only call here that takes no class.
    RegisterPlayerMaximumClassID();
    // GameObject and Component open the list. Like most classes here, they pass only a register
    // callback, with null for the initialize and cleanup stages.
    RegisterClassLifecycleCallbacks(Vezud::GameObject::GetClassIDStatic(), &Vezud::GameObject::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(Vezud::Component::GetClassIDStatic(), &Vezud::Component::RegisterClass, nullptr,
                                    nullptr);
    // LevelGameManager is listed, while GlobalGameManager, the base of QualitySettings, is not.
    // IntegrateMainDataLevel and DestroySceneObjects search for live objects by LevelGameManager's
    // class ID.
    RegisterClassLifecycleCallbacks(LevelGameManager::GetClassIDStatic(), &LevelGameManager::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(Transform::GetClassIDStatic(), &Transform::RegisterClass, nullptr, nullptr);
    // Behaviour is the first class given all three callbacks. Camera, Light, Shader, Material and
    // others follow the same pattern, while some classes supply only an initialize callback or
    // only a cleanup callback.
    RegisterClassLifecycleCallbacks(Behaviour::GetClassIDStatic(), &Behaviour::RegisterClass,
                                    &Behaviour::InitializeClass, &Behaviour::CleanupClass);
    // GameManager's class ID is the one DestroyAllObjects, ValidateManagerContext and
    // RebuildManagerContext test or search by to tell managers from other objects.
    RegisterClassLifecycleCallbacks(GameManager::GetClassIDStatic(), &GameManager::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(EditorExtension::GetClassIDStatic(), &EditorExtension::RegisterClass, nullptr,
                                    nullptr);
    // The render texture and grab pass hooks that InitializeEngineCore installs read the render
    // manager's current camera.
    RegisterClassLifecycleCallbacks(Camera::GetClassIDStatic(), &Camera::RegisterClass, &Camera::InitializeClass,
                                    &Camera::CleanupClass);
    // MeshRenderer and SkinnedMeshRenderer are registered ahead of Renderer, and of the two only
    // SkinnedMeshRenderer supplies a cleanup callback.
    RegisterClassLifecycleCallbacks(MeshRenderer::GetClassIDStatic(), &MeshRenderer::RegisterClass,
                                    &MeshRenderer::InitializeClass, nullptr);
    RegisterClassLifecycleCallbacks(SkinnedMeshRenderer::GetClassIDStatic(), &SkinnedMeshRenderer::RegisterClass,
                                    &SkinnedMeshRenderer::InitializeClass, &SkinnedMeshRenderer::CleanupClass);
    // Renderer's static state is also reached outside these callbacks: level integration calls
    // Renderer::UpdateChangedRenderers, and ShutdownEngine calls
    // Renderer::CleanupIdentityTransform before RunClassCleanups.
    RegisterClassLifecycleCallbacks(Renderer::GetClassIDStatic(), &Renderer::RegisterClass, &Renderer::InitializeClass,
                                    &Renderer::CleanupClass);
    // Texture, Texture2D, RenderTexture and Cubemap register with no initialize or cleanup
    // callback. RenderTexture::ReleaseAll is called directly during level integration and
    // shutdown.
    RegisterClassLifecycleCallbacks(Texture::GetClassIDStatic(), &Texture::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(Texture2D::GetClassIDStatic(), &Texture2D::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(RenderTexture::GetClassIDStatic(), &RenderTexture::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(Cubemap::GetClassIDStatic(), &Cubemap::RegisterClass, nullptr, nullptr);
    // An additive level's loaded lightmap settings object is later matched by class ID and merged
    // into the current one.
    RegisterClassLifecycleCallbacks(LightmapSettings::GetClassIDStatic(), &LightmapSettings::RegisterClass, nullptr,
                                    nullptr);
    // Vezud::Scene and RenderManager follow. RenderManager is one of the five global managers
    // PreloadGlobalManagers reads before the rest.
    RegisterClassLifecycleCallbacks(Vezud::Scene::GetClassIDStatic(), &Vezud::Scene::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(RenderManager::GetClassIDStatic(), &RenderManager::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(Light::GetClassIDStatic(), &Light::RegisterClass, &Light::InitializeClass,
                                    &Light::CleanupClass);
    RegisterClassLifecycleCallbacks(RenderSettings::GetClassIDStatic(), &RenderSettings::RegisterClass,
                                    &RenderSettings::InitializeClass, &RenderSettings::CleanupClass);
    // MeshFilter, like MeshRenderer, Collider, MeshCollider, Rigidbody, AnimationClip,
    // AudioSource, AudioListener and TrailRenderer, has an initialize callback but no cleanup one.
    RegisterClassLifecycleCallbacks(MeshFilter::GetClassIDStatic(), &MeshFilter::RegisterClass,
                                    &MeshFilter::InitializeClass, nullptr);
    RegisterClassLifecycleCallbacks(Mesh::GetClassIDStatic(), &Mesh::RegisterClass, nullptr, nullptr);
    // Shader supplies both stages. The default shader itself is fetched in
    // InitializeEngineGraphics after RunClassInitializers, and it is destroyed after
    // RunClassCleanups in both teardown paths.
    RegisterClassLifecycleCallbacks(Shader::GetClassIDStatic(), &Shader::RegisterClass, &Shader::InitializeClass,
                                    &Shader::CleanupClass);
    RegisterClassLifecycleCallbacks(TextAsset::GetClassIDStatic(), &TextAsset::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(Vezud::Material::GetClassIDStatic(), &Vezud::Material::RegisterClass,
                                    &Vezud::Material::InitializeClass, &Vezud::Material::CleanupClass);
    RegisterClassLifecycleCallbacks(Font::GetClassIDStatic(), &Font::RegisterClass, nullptr, nullptr);
    // Collider has its own initialize callback, separate from MeshCollider's. The box, sphere and
    // capsule colliders supply none.
    RegisterClassLifecycleCallbacks(Collider::GetClassIDStatic(), &Collider::RegisterClass, &Collider::InitializeClass,
                                    nullptr);
    RegisterClassLifecycleCallbacks(MeshCollider::GetClassIDStatic(), &MeshCollider::RegisterClass,
                                    &MeshCollider::InitializeClass, nullptr);
    RegisterClassLifecycleCallbacks(BoxCollider::GetClassIDStatic(), &BoxCollider::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(NamedObject::GetClassIDStatic(), &NamedObject::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(SphereCollider::GetClassIDStatic(), &SphereCollider::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(CapsuleCollider::GetClassIDStatic(), &CapsuleCollider::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(CharacterController::GetClassIDStatic(), &CharacterController::RegisterClass,
                                    nullptr, nullptr);
    RegisterClassLifecycleCallbacks(Rigidbody::GetClassIDStatic(), &Rigidbody::RegisterClass,
                                    &Rigidbody::InitializeClass, nullptr);
    RegisterClassLifecycleCallbacks(ConstantForce::GetClassIDStatic(), &ConstantForce::RegisterClass, nullptr, nullptr);
    // Joint precedes HingeJoint and SpringJoint. All three are in the Vezud namespace and pass
    // register callbacks only.
    RegisterClassLifecycleCallbacks(Vezud::Joint::GetClassIDStatic(), &Vezud::Joint::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(Vezud::HingeJoint::GetClassIDStatic(), &Vezud::HingeJoint::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(Vezud::SpringJoint::GetClassIDStatic(), &Vezud::SpringJoint::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(PreloadData::GetClassIDStatic(), &PreloadData::RegisterClass, nullptr, nullptr);
    // PreloadData and the managers from TimeManager through DelayedCallManager register without
    // initialize or cleanup callbacks. InputManager and QualitySettings are among the five global
    // managers PreloadGlobalManagers reads first.
    RegisterClassLifecycleCallbacks(TimeManager::GetClassIDStatic(), &TimeManager::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(InputManager::GetClassIDStatic(), &InputManager::RegisterClass, nullptr, nullptr);
    // QualitySettings derives from GlobalGameManager, which has no call of its own here. Its
    // OnAfterLoad and ApplySettings are reached through CreateDefaultManager and
    // FinishLevelIntegration rather than through a lifecycle callback.
    RegisterClassLifecycleCallbacks(QualitySettings::GetClassIDStatic(), &QualitySettings::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(NotificationManager::GetClassIDStatic(), &NotificationManager::RegisterClass,
                                    nullptr, nullptr);
    RegisterClassLifecycleCallbacks(TagManager::GetClassIDStatic(), &TagManager::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(ScriptMapper::GetClassIDStatic(), &ScriptMapper::RegisterClass, nullptr, nullptr);
    // FinishLevelIntegration reaches DelayedCallManager through its manager slot and runs its due
    // calls after each level is integrated.
    RegisterClassLifecycleCallbacks(DelayedCallManager::GetClassIDStatic(), &DelayedCallManager::RegisterClass, nullptr,
                                    nullptr);
    // PlayerSettings has both callbacks. It sits in the context slot that DestroyAllObjects
    // deletes only in its final sweep over the remaining objects.
    RegisterClassLifecycleCallbacks(PlayerSettings::GetClassIDStatic(), &PlayerSettings::RegisterClass,
                                    &PlayerSettings::InitializeClass, &PlayerSettings::CleanupClass);
    RegisterClassLifecycleCallbacks(BuildSettings::GetClassIDStatic(), &BuildSettings::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(ResourceManager::GetClassIDStatic(), &ResourceManager::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(MasterServerInterface::GetClassIDStatic(), &MasterServerInterface::RegisterClass,
                                    nullptr, nullptr);
    // AssetBundle objects are unloaded by UnloadAssetBundle, which closes the bundle's files and
    // forgets their mappings.
    RegisterClassLifecycleCallbacks(AssetBundle::GetClassIDStatic(), &AssetBundle::RegisterClass, nullptr, nullptr);
    // LODGroup has both callbacks. ApplySettings sets the LOD group manager's bias and maximum
    // level, as the quality tests check.
    RegisterClassLifecycleCallbacks(LODGroup::GetClassIDStatic(), &LODGroup::RegisterClass, &LODGroup::InitializeClass,
                                    &LODGroup::CleanupClass);
    RegisterClassLifecycleCallbacks(AnimationClip::GetClassIDStatic(), &AnimationClip::RegisterClass,
                                    &AnimationClip::InitializeClass, nullptr);
    RegisterClassLifecycleCallbacks(Animation::GetClassIDStatic(), &Animation::RegisterClass,
                                    &Animation::InitializeClass, &Animation::CleanupClass);
    RegisterClassLifecycleCallbacks(AnimationManager::GetClassIDStatic(), &AnimationManager::RegisterClass, nullptr,
                                    nullptr);
    // PhysicsManager and PhysicMaterial pass RegisterClassAndFieldRenames as their register
    // callback, and PhysicsManager names its other stages InitializePhysicsClass and
    // CleanupPhysicsClass. Projector, further down, also uses RegisterClassAndFieldRenames.
    RegisterClassLifecycleCallbacks(PhysicsManager::GetClassIDStatic(), &PhysicsManager::RegisterClassAndFieldRenames,
                                    &PhysicsManager::InitializePhysicsClass, &PhysicsManager::CleanupPhysicsClass);
    RegisterClassLifecycleCallbacks(PhysicMaterial::GetClassIDStatic(), &PhysicMaterial::RegisterClassAndFieldRenames,
                                    nullptr, nullptr);
    RegisterClassLifecycleCallbacks(AudioManager::GetClassIDStatic(), &AudioManager::RegisterClass, nullptr, nullptr);
    // AudioBehaviour is registered ahead of AudioSource, AudioListener and AudioFilter. Of these,
    // only AudioSource and AudioListener have an initialize callback.
    RegisterClassLifecycleCallbacks(AudioBehaviour::GetClassIDStatic(), &AudioBehaviour::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(AudioSource::GetClassIDStatic(), &AudioSource::RegisterClass,
                                    &AudioSource::InitializeClass, nullptr);
    RegisterClassLifecycleCallbacks(AudioListener::GetClassIDStatic(), &AudioListener::RegisterClass,
                                    &AudioListener::InitializeClass, nullptr);
    RegisterClassLifecycleCallbacks(AudioFilter::GetClassIDStatic(), &AudioFilter::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(AudioClip::GetClassIDStatic(), &AudioClip::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(NavMeshLayers::GetClassIDStatic(), &NavMeshLayers::RegisterClass, nullptr, nullptr);
    // NavMeshSettings is the only navigation class with initialize and cleanup callbacks.
    RegisterClassLifecycleCallbacks(NavMeshSettings::GetClassIDStatic(), &NavMeshSettings::RegisterClass,
                                    &NavMeshSettings::InitializeClass, &NavMeshSettings::CleanupClass);
    RegisterClassLifecycleCallbacks(NavMeshAgent::GetClassIDStatic(), &NavMeshAgent::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(WebCamTexture::GetClassIDStatic(), &WebCamTexture::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(NetworkManager::GetClassIDStatic(), &NetworkManager::RegisterClass, nullptr,
                                    nullptr);
    // NetworkView has both stages, and NetworkManager has neither.
    RegisterClassLifecycleCallbacks(NetworkView::GetClassIDStatic(), &NetworkView::RegisterClass,
                                    &NetworkView::InitializeClass, &NetworkView::CleanupClass);
    RegisterClassLifecycleCallbacks(TrailRenderer::GetClassIDStatic(), &TrailRenderer::RegisterClass,
                                    &TrailRenderer::InitializeClass, nullptr);
    // ParticleEmitter, ParticleRenderer, FlareLayer, GUIText and GUITexture are the classes with a
    // cleanup callback but no initialize one.
    RegisterClassLifecycleCallbacks(ParticleEmitter::GetClassIDStatic(), &ParticleEmitter::RegisterClass, nullptr,
                                    &ParticleEmitter::CleanupClass);
    RegisterClassLifecycleCallbacks(EllipsoidParticleEmitter::GetClassIDStatic(),
                                    &EllipsoidParticleEmitter::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(ParticleAnimator::GetClassIDStatic(), &ParticleAnimator::RegisterClass, nullptr,
                                    nullptr);
    RegisterClassLifecycleCallbacks(ParticleRenderer::GetClassIDStatic(), &ParticleRenderer::RegisterClass, nullptr,
                                    &ParticleRenderer::CleanupClass);
    RegisterClassLifecycleCallbacks(HaloManager::GetClassIDStatic(), &HaloManager::RegisterClass, nullptr, nullptr);
    RegisterClassLifecycleCallbacks(FlareLayer::GetClassIDStatic(), &FlareLayer::RegisterClass, nullptr,
                                    &FlareLayer::CleanupClass);
    RegisterClassLifecycleCallbacks(Projector::GetClassIDStatic(), &Projector::RegisterClassAndFieldRenames, nullptr,
                                    nullptr);
    // GUILayer is the last class with all three callbacks. GUI style state is reset separately in
    // CleanupEngine.
    RegisterClassLifecycleCallbacks(GUILayer::GetClassIDStatic(), &GUILayer::RegisterClass, &GUILayer::InitializeClass,
                                    &GUILayer::CleanupClass);
    RegisterClassLifecycleCallbacks(GUIText::GetClassIDStatic(), &GUIText::RegisterClass, nullptr,
                                    &GUIText::CleanupClass);
    // GUITexture is the last class. InitializeEngineCore calls InitializeClassRegistry right after
    // this function returns.
    RegisterClassLifecycleCallbacks(GUITexture::GetClassIDStatic(), &GUITexture::RegisterClass, nullptr,
                                    &GUITexture::CleanupClass);
}
