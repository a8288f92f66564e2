namespace VezudEngine
{
    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }
}
