namespace VezudEngine
{
    // Which states a play command stops or fades out.
    public enum PlayMode
    {
        StopSameLayer = 0,
        StopAll = 4,
    }
}
