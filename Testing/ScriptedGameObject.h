#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"

// An inactive game object holding only a Transform.
inline Vezud::GameObject* MakeTransformGameObject()
{
    Vezud::GameObject* gameObject = ProduceObject<Vezud::GameObject>();
    gameObject->ResetToDefaults();
    Transform* transform = ProduceObject<Transform>();
    transform->ResetToDefaults();
    gameObject->AddComponentInternal(transform);
    return gameObject;
}

// A behaviour running the script, added to the game object.
inline MonoBehaviour* AddScriptBehaviour(Vezud::GameObject& gameObject, MonoScript* script)
{
    MonoBehaviour* behaviour = ProduceObject<MonoBehaviour>();
    gameObject.AddComponentInternal(behaviour);
    behaviour->SetScript(PPtr<MonoScript>(script));
    return behaviour;
}

// An inactive game object with a Transform and one behaviour running the script; the caller activates it.
inline MonoBehaviour* MakeScriptedGameObject(MonoScript* script, Vezud::GameObject** gameObjectOut = nullptr)
{
    Vezud::GameObject* gameObject = MakeTransformGameObject();
    if (gameObjectOut != nullptr)
        *gameObjectOut = gameObject;
    return AddScriptBehaviour(*gameObject, script);
}
