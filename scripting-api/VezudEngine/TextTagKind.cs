namespace VezudEngine
{
    public enum TextTagKind
    {
        None = 0,
        Summary = 1,
        Detail = 2,
    }
}
