namespace VezudEngine
{
    // How a state's values combine with the others'.
    public enum AnimationBlendMode
    {
        Blend = 0,
        Additive = 1,
    }
}
