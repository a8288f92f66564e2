// A legacy emitter as scripts drive it.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

TEST(ParticleEmitterBindings, SettersClampNegativesEmitAddsAndAGoneEmitterRaises)
{
    Vezud::GameObject* gameObject = CreateGameObject("Emitter", "Transform", "EllipsoidParticleEmitter", nullptr);
    ParticleEmitter* emitter = gameObject->QueryComponent<ParticleEmitter>();
    void* arguments[1] = {GetOrCreateScriptingWrapper(emitter)};
    // After Drive the emitter is expected to have stopped emitting and to hold five particles.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("ParticleEmitterProbe", "Drive", arguments), "0 2 3 0 2");
    EXPECT_FALSE(emitter->IsEmitting());
    EXPECT_EQ(emitter->GetParticles().size(), 5u);

    DestroyObjectImmediate(gameObject);
    // The same wrapper, now of a destroyed game object, is expected to raise in script.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("ParticleEmitterProbe", "ReadGone", arguments),
              "NullReferenceException");
}

TEST(ParticleEmitterBindings, BurstsStopAtTheParticleLimitAndANegativeCountEmitsNone)
{
    Vezud::GameObject* gameObject = CreateGameObject("Emitter", "Transform", "EllipsoidParticleEmitter", nullptr);
    ParticleEmitter* emitter = gameObject->QueryComponent<ParticleEmitter>();
    const struct
    {
        int count;
        size_t live;
    } bursts[] = {{16000, 16000}, {-5, 16000}, {500, 16250}, {1, 16250}};
    for (const auto& burst : bursts)
    {
        int count = burst.count;
        // count is passed by address, because managed invocation takes value-type arguments that
        // way.
        void* arguments[2] = {GetOrCreateScriptingWrapper(emitter), &count};
        MonoTestHost::CallTestMethod("EmitProbe", "Emit", arguments);
        EXPECT_EQ(emitter->GetParticles().size(), burst.live) << burst.count;
    }
    // With the emitter emptied, a negative count must still leave it empty.
    emitter->ClearParticles();
    int negative = -5;
    void* arguments[2] = {GetOrCreateScriptingWrapper(emitter), &negative};
    MonoTestHost::CallTestMethod("EmitProbe", "Emit", arguments);
    EXPECT_TRUE(emitter->GetParticles().empty());
    DestroyObjectImmediate(gameObject);
}
