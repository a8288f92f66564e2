namespace VezudEngine
{
    // Who runs an RPC a script sends: the low two bits the targets, 4 kept by the server for later players.
    public enum RPCMode
    {
        Server = 0,
        Others = 1,
        All = 2,
        OthersBuffered = 5,
        AllBuffered = 6,
    }
}
