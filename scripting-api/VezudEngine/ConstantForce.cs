namespace VezudEngine
{
    // A constant force component; the physics bindings fill it.
    public class ConstantForce : Behaviour
    {
    }
}
