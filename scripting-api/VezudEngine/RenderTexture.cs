namespace VezudEngine
{
    public class RenderTexture : Texture
    {
    }
}
