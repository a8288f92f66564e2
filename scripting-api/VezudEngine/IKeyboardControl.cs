namespace VezudEngine
{
    // A control's state object that wants to hear when its control gains or loses the keyboard.
    public interface IKeyboardControl
    {
        void KeyboardControlGained();
        void KeyboardControlLost();
    }
}
