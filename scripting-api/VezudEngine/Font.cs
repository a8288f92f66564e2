namespace VezudEngine
{
    // A font asset.
    public sealed class Font : Object
    {
    }
}
