using System;
using VezudEngine;

namespace VezudTests
{
    // Script calls into a legacy particle emitter.
    public static class ParticleEmitterProbe
    {
        public static string Drive(ParticleEmitter emitter)
        {
            emitter.minSize = -1.0f;
            emitter.maxSize = 2.0f;
            emitter.minEmission = 3.0f;
            emitter.maxEmission = -4.0f;
            emitter.localVelocity = new Vector3(1.0f, 2.0f, 3.0f);
            emitter.emit = false;
            emitter.Emit(5);
            emitter.Emit(-2);
            return emitter.minSize + " " + emitter.maxSize + " " + emitter.minEmission + " " + emitter.maxEmission +
                   " " + emitter.localVelocity.y;
        }

        public static string ReadGone(ParticleEmitter emitter)
        {
            try
            {
                float size = emitter.minSize;
                return "read " + size;
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }
    }

    public static class EmitProbe
    {
        public static void Emit(ParticleEmitter emitter, int count)
        {
            emitter.Emit(count);
        }
    }
}
