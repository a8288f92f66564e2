namespace VezudEngine
{
    // A renderer component; the rendering bindings fill it.
    public class Renderer : Component
    {
    }
}
