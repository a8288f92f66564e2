namespace VezudEngine
{
    // A rigid body component; the physics bindings fill it.
    public class Rigidbody : Component
    {
    }
}
