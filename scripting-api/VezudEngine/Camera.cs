namespace VezudEngine
{
    public class Camera : Behaviour
    {
    }
}
