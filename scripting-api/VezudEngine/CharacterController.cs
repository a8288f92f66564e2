namespace VezudEngine
{
    // A collider that walks: its engine class and calls come with the character controllers.
    public class CharacterController : Collider
    {
    }
}
