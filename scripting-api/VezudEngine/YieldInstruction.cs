namespace VezudEngine
{
    public class YieldInstruction
    {
    }
}
