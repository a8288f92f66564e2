namespace VezudEngine
{
    // A GUI texture component; the GUI element bindings fill it.
    public class GUITexture : GUIElement
    {
    }
}
