namespace VezudEngine.SocialPlatforms
{
    // Ranks from..from+count-1 of a leaderboard, counted from 1.
    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }
}
