namespace VezudEngine
{
    // A legacy particle emitter component; the particle bindings fill it.
    public class ParticleEmitter : Component
    {
    }
}
