#pragma once

#include <string>

class Object;
class MonoScript;
namespace Vezud
{
class Component;
class GameObject;
} // namespace Vezud

// A managed class as the scripting runtime names it.
typedef void* ScriptingClassPtr;

// What the scene code needs of script components (class 114) and their scripts. The scripting host installs
// these; without it script components have no script and every question answers no.
struct ScriptingComponentHooks
{
    // Empty when the script may be added as a component, else the refusal text.
    std::string (*checkScriptForAdding)(MonoScript& script);
    // Adds the components the script's class requires to the game object; failures are logged.
    void (*addComponentsRequiredByScript)(Vezud::GameObject& gameObject, MonoScript& script);
    // Names the script of a script component and builds its script object.
    void (*setScript)(Vezud::Component& behaviour, MonoScript* script);
    MonoScript* (*getScript)(Vezud::Component& behaviour);
    // The script whose class has this (namespace-qualified) name, or null.
    MonoScript* (*findScriptByClassName)(const std::string& name);
    // Whether the script class of the behaviour requires a type that the component is of.
    bool (*scriptRequiresComponent)(Vezud::Component& behaviour, Vezud::Component& component);
    // The component's script class, or the class standing for its native class, is the class or derives from
    // it or implements it.
    bool (*componentIsOfScriptType)(Vezud::Component& component, ScriptingClassPtr klass);
    // The behaviour's script class, null without one.
    ScriptingClassPtr (*getScriptClass)(Vezud::Component& behaviour);
    // The name of the script class; the name of the script asset.
    std::string (*scriptClassName)(Vezud::Component& behaviour);
    std::string (*scriptName)(Vezud::Component& behaviour);
    // The behaviour's destroy callbacks have begun.
    bool (*isBeingDestroyed)(Vezud::Component& behaviour);

    // Unused-asset collection: a full managed collection; a new script object for a behaviour that lost its
    // own; the disable methods before a script asset is unloaded (true when its script object still refers
    // to it afterwards).
    void (*collectGarbage)();
    // Binds a script object that survived the collection to its engine object again.
    void (*rebindScriptObject)(Object& object);
    void (*recreateScriptObject)(Object& behaviour);
    bool (*disableBeforeUnload)(Object& behaviour);
};

void SetScriptingComponentHooks(const ScriptingComponentHooks* hooks);
// Null while no scripting host is installed.
const ScriptingComponentHooks* GetScriptingComponentHooks();
