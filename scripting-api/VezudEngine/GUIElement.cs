namespace VezudEngine
{
    // The base of the GUI texture and GUI text components.
    public class GUIElement : Behaviour
    {
    }
}
