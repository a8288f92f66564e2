namespace VezudEngine
{
    // A peer of a network session, by its player number.
    public struct NetworkPlayer
    {
        // Filled by the engine.
#pragma warning disable 649
        internal int index;
#pragma warning restore 649

        public override string ToString()
        {
            return index.ToString();
        }
    }
}
