#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/Types.h"

class Object;
class Behaviour;
class MonoScript;
namespace Vezud
{
class GameObject;
}

// The object-level operations behind the scripting API: messages by method name to the scripts of a game
// object (and up or down its hierarchy), components by managed type or by name, all objects of a managed type,
// destruction from scripts, tag names, and the native side of script assets. Main thread only.

// Calls the method of that name on every script of an active game object, in component order; an enumerator
// result runs as a coroutine. True when at least one script had the method.
bool SendMessageToScripts(Vezud::GameObject& gameObject, const char* methodName, MonoObject* argument);
// The game object, then each ancestor's.
bool SendMessageUpwardsToScripts(Vezud::GameObject& gameObject, const char* methodName, MonoObject* argument);
// The game object, then every descendant, depth first in child order.
bool BroadcastMessageToScripts(Vezud::GameObject& gameObject, const char* methodName, MonoObject* argument);
bool SendMessageByManagedName(Vezud::GameObject& gameObject, MonoString* methodName, MonoObject* argument);
bool SendMessageUpwardsByManagedName(Vezud::GameObject& gameObject, MonoString* methodName, MonoObject* argument);
bool BroadcastMessageByManagedName(Vezud::GameObject& gameObject, MonoString* methodName, MonoObject* argument);
// The SendMessageOptions of the managed API: a message that requires a receiver and reached none is logged against
// the game object ("<call>: object <name> does not have receiver for function <method>!").
constexpr int kSendMessageRequireReceiver = 0;
void CheckMessageReceived(bool received, int options, Vezud::GameObject& gameObject, const char* call,
                          MonoString* methodName);

typedef std::vector<Object*, STLAllocator<Object*, kMemMono>> ScriptingObjectList;

// Engine classes match by class ID, script classes by their managed class.
void GetComponentsOfType(Vezud::GameObject& gameObject, MonoClass* klass, bool firstOnly, bool recursive,
                         bool includeInactive, ScriptingObjectList& result);
MonoObject* ScriptingGetComponentOfType(Vezud::GameObject& gameObject, MonoReflectionType* type);
// Elements of the requested class with typedResult, else of the Component class.
MonoArray* ScriptingGetComponentsOfType(Vezud::GameObject& gameObject, MonoReflectionType* type, bool typedResult,
                                        bool recursive, bool includeInactive);
// A native component class by name, else a script class by name.
MonoObject* ScriptingGetComponentByName(Vezud::GameObject& gameObject, const char* className);

enum FindObjectsMode
{
    kFindAllObjects = 0,
    kFindSceneObjects = 1,
    kFindAllObjectsIncludingDontSave = 2,
};
// Ascending instance IDs; null (with an error) for a bad type.
MonoArray* FindAllObjectsOfType(MonoReflectionType* type, int mode);

// The native class a managed class stands for: the first of its classes in "VezudEngine" with a registered
// name ("ScriptableObject" counts as "MonoBehaviour"); -1 when none.
int ScriptingClassToClassID(MonoClass* klass);

// Destroys the object (by instance ID, 0 for none) at the first delayed-call run after a fixed step or after
// Update or LateUpdate once the delay has passed. With a delay of 0 or less a behaviour is disabled at once,
// and a game object has the behaviours of itself and its direct children disabled at once.
void DestroyObjectDelayed(SInt32 instanceID, float delaySeconds);
void DestroyObjectImmediateForScript(Object* object);
void DisableBehavioursOfGameObject(Vezud::GameObject& gameObject);

// The tag of that name; an undefined name raises VezudException and answers kUndefinedScriptingTag.
constexpr UInt32 kUndefinedScriptingTag = UInt32(-1);
UInt32 TagFromScriptingString(MonoString* name);

// The script asset a scriptable-object class is created from; null (with an error) when there is none.
MonoScript* FindScriptForScriptableObjectClass(MonoClass* klass);
// The native side of a managed scriptable object made with `new`: created and linked (with a warning that
// CreateInstance is the way), or the existing one when the object has one already.
Object* CreateScriptableObjectNative(MonoObject* object);
// A new script asset of the class and its managed object; null (with an error) when the class has no script.
MonoObject* CreateScriptableObjectInstance(MonoClass* klass);

Behaviour* CastToBehaviour(Object* object);
Vezud::GameObject* InstanceIDToGameObject(SInt32 instanceID);
Behaviour* InstanceIDToBehaviour(SInt32 instanceID);
MonoClass* GetMethodReturnClass(MonoMethod* method);
const char* GetMethodName(MonoMethod* method);

MonoArray* MakeScriptingArrayFromObjects(MonoObject* const* objects, size_t count, MonoClass* klass);
MonoArray* MakeScriptingArrayOfWrappers(const ScriptingObjectList& objects, MonoClass* klass);
