namespace VezudEngine
{
    // A slider's drag, kept per control ID from the press to the release.
    internal class SliderState
    {
        public float dragStartPos;
        public float dragStartValue;
        public bool isDragging;
    }
}
