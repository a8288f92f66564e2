namespace VezudEngine
{
    // A light component; the light bindings fill it.
    public class Light : Behaviour
    {
    }
}
