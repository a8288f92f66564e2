namespace VezudEngine
{
    // What happens to text larger than its control.
    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1,
    }
}
