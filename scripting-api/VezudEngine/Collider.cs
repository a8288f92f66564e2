namespace VezudEngine
{
    public class Collider : Component
    {
    }
}
