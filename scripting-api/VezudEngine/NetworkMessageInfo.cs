namespace VezudEngine
{
    // What a script's network messages learn of the message; its members come with the networking layer.
    public struct NetworkMessageInfo
    {
    }
}
