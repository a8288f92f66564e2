namespace VezudEngine
{
    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }
}
