namespace VezudEngine
{
    public class Mesh : Object
    {
    }
}
