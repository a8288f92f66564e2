namespace VezudEngine
{
    // An audio source component; the audio bindings fill it.
    public class AudioSource : Behaviour
    {
    }
}
