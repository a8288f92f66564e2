namespace VezudEngine
{
    public partial class Component : Object
    {
    }

    public class Behaviour : Component
    {
    }

    // The base class of every script component.
    public partial class MonoBehaviour : Behaviour
    {
    }

    // The base class of script assets.
    public class ScriptableObject : Object
    {
    }

    public class Camera : Behaviour
    {
    }

    public class Collider : Component
    {
    }

    public class Texture : Object
    {
    }

    public class RenderTexture : Texture
    {
    }

    public class Mesh : Object
    {
    }
}
