namespace VezudEngine
{
    // When a queued animation starts.
    public enum QueueMode
    {
        CompleteOthers = 0,
        PlayNow = 2,
    }
}
