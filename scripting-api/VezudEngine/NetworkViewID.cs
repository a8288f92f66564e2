namespace VezudEngine
{
    // Names a network view across the network; the fields mirror the engine's view ID (level prefix, ID, type).
    public struct NetworkViewID
    {
        // Filled by the engine.
#pragma warning disable 649
        internal int a;
        internal int b;
        internal int c;
#pragma warning restore 649

        public override string ToString()
        {
            return c == 1 ? "SceneID: " + (uint)b + " Level Prefix: " + (uint)a : "AllocatedID: " + b;
        }
    }
}
