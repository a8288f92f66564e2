namespace VezudEngine
{
    // A hinge joint component; the physics bindings fill it.
    public class HingeJoint : Component
    {
    }
}
