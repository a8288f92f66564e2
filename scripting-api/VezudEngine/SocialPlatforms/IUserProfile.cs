namespace VezudEngine.SocialPlatforms
{
    public interface IUserProfile
    {
        string userName { get; }
        string id { get; }
        bool isFriend { get; }
        int state { get; }
        Texture2D image { get; }
    }
}
