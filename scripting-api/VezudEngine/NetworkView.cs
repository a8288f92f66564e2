namespace VezudEngine
{
    // A network view component; the network bindings fill it.
    public class NetworkView : Behaviour
    {
    }
}
