namespace VezudEngine
{
    // Permission bits a script asks the user for; bits 1 and 2 are granted from the start.
    public enum UserAuthorization
    {
        WebCam = 1,
        Microphone = 2,
    }
}
