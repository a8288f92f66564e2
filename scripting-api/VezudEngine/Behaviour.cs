namespace VezudEngine
{
    public class Behaviour : Component
    {
    }
}
