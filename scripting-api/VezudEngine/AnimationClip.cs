namespace VezudEngine
{
    // An animation clip asset; the animation bindings fill it.
    public class AnimationClip : Object
    {
    }
}
