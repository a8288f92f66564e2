namespace VezudEngine.SocialPlatforms
{
    public interface ILeaderboard
    {
        string id { get; set; }
        int userScope { get; set; }
        Range range { get; set; }
        int timeScope { get; set; }
        bool loading { get; }
        IScore localUserScore { get; }
        uint maxRange { get; }
        IScore[] scores { get; }
        string title { get; }
    }
}
