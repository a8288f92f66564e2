namespace VezudEngine
{
    public class Texture : Object
    {
    }
}
