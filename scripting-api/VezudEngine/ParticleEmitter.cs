using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // A legacy particle emitter component: its size and emission ranges, start velocity, emit flag and bursts.
    public class ParticleEmitter : Component
    {
        public extern float minSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float maxSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float minEmission
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float maxEmission
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Vector3 localVelocity
        {
            get { Vector3 value; INTERNAL_get_localVelocity(out value); return value; }
            set { INTERNAL_set_localVelocity(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void INTERNAL_get_localVelocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void INTERNAL_set_localVelocity(ref Vector3 value);

        public extern bool emit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Emits a random number of particles in the emission range, truncated: maxEmission itself is reached
        // only when it is whole.
        public void Emit()
        {
            Emit2((int)Random.Range(minEmission, maxEmission));
        }

        // Emits count particles at once from where the emitter stands, whatever its emit flag.
        public void Emit(int count)
        {
            Emit2(count);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Emit2(int count);
    }
}
