namespace VezudEngine
{
    // An animation component; the animation bindings fill it.
    public class Animation : Behaviour
    {
    }
}
