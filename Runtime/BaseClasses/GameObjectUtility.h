#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptingComponentHooks.h"

class MonoScript;

// Structural changes of the scene. Operations that can fail answer null (or false) and fill the optional
// error text; the caller decides whether to log it. Main thread only.

// A new, active game object with the named components added in order (a failure is logged, the next name
// is still tried). The name list ends with null.
Vezud::GameObject* CreateGameObject(const char* name, const char* componentName, ...);
Vezud::GameObject* CreateGameObjectWithComponentList(const char* name, const std::vector<const char*>& components);

Vezud::Component* AddComponent(Vezud::GameObject& gameObject, int classID, MonoScript* script = nullptr,
                               std::string* error = nullptr);
Vezud::Component* AddComponentByName(Vezud::GameObject& gameObject, const char* name, std::string* error = nullptr);
void AddComponentsByName(Vezud::GameObject& gameObject, const std::vector<const char*>& names);
Vezud::Component* ProduceAndAddComponent(Vezud::GameObject& gameObject, int classID, MonoScript* script,
                                         std::string* error);
bool CanAddRequiredComponent(Vezud::GameObject& gameObject, int classID, std::string* error);

bool CanRemoveComponent(Vezud::Component& component, std::string* error);
void DestroyObjectImmediate(Object* object, bool force = false);
void DestroyGameObjectHierarchy(Vezud::GameObject& gameObject);
// Frees the game object and its loaded components without notifying anything.
void DeleteGameObjectWithComponents(Vezud::GameObject* gameObject);

Vezud::GameObject* FindGameObjectWithTag(UInt32 tag);
void FindGameObjectsWithTag(UInt32 tag, std::vector<Vezud::GameObject*>& out);
// The first enabled camera (class 20 or derived) on an active game object tagged "MainCamera".
Vezud::Component* FindMainCamera();
// For script components (114) the first whose script class is, derives from or implements the class (null
// without one); for any other class the first component derived from it.
Vezud::Component* QueryComponentOfType(Vezud::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass);
void BroadcastToActiveGameObjects(const MessageIdentifier& message, MessagePayload& data);

// "name (VezudEngine.ClassName)", "name (ScriptClassName)" for a script component, or "null".
std::string ObjectToString(Object* object);
