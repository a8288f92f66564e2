#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoIncludes.h"

// The classes the component shortcuts of VezudEngine.Component and VezudEngine.GameObject answer.
namespace ShortcutClassID
{
constexpr int kTransform = 4;
constexpr int kCamera = 20;
constexpr int kRenderer = 25;
constexpr int kRigidbody = 54;
constexpr int kCollider = 56;
constexpr int kHingeJoint = 59;
constexpr int kConstantForce = 75;
constexpr int kAudioSource = 82;
constexpr int kParticleEmitter = 88;
constexpr int kLight = 108;
constexpr int kAnimation = 111;
constexpr int kGUITexture = 131;
constexpr int kGUIText = 132;
constexpr int kGUIElement = 133;
constexpr int kNetworkView = 148;
} // namespace ShortcutClassID

// The wrapper of the game object's first component of the class (exactly that class, or derived from it), null
// when there is none. A class no registered class has answers null at once.
MonoObject* ComponentShortcut(Vezud::GameObject& gameObject, int classID, bool exact);
