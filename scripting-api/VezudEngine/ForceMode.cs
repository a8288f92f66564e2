namespace VezudEngine
{
    // How a force applies: over the step, at once, as a velocity change or as an acceleration.
    public enum ForceMode
    {
        Force = 0,
        Impulse = 1,
        VelocityChange = 2,
        Acceleration = 5,
    }
}
