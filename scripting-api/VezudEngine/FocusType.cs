namespace VezudEngine
{
    // Whether a control takes part in keyboard navigation: Keyboard does, Native and Passive do not.
    public enum FocusType
    {
        Native = 0,
        Keyboard = 1,
        Passive = 2,
    }
}
