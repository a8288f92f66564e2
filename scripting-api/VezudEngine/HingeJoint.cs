namespace VezudEngine
{
    // Lets its body turn about one axis, with limits, a motor and a spring from its serialized values.
    public class HingeJoint : Joint
    {
    }
}
