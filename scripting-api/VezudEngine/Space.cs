namespace VezudEngine
{
    // The axes a relative move or turn is read in.
    public enum Space
    {
        World = 0,
        Self = 1,
    }
}
