namespace VezudEngine
{
    // Run by the scripting manager once the engine assembly is loaded.
    internal static class ClassLibraryInitializer
    {
        static void Init()
        {
            VezudLogWriter.Init();
        }
    }
}
