namespace VezudEngine
{
    // A GUI text component; the GUI element bindings fill it.
    public class GUIText : GUIElement
    {
    }
}
