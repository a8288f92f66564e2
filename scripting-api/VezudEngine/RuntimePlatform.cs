namespace VezudEngine
{
    // The platform the player runs on; this player always answers IPhonePlayer.
    public enum RuntimePlatform
    {
        IPhonePlayer = 8,
    }
}
