using VezudEngine;

namespace VezudTests
{
    // Script calls into the player: levels, quit and the frame rate.
    public static class ApplicationProbe
    {
        public static object LoadLevelAsync(string name)
        {
            return Application.LoadLevelAsync(name);
        }

        public static object LoadLevelIndexAsync(int index)
        {
            return Application.LoadLevelAsync(index);
        }

        public static string Levels()
        {
            return Application.levelCount + " " + Application.CanStreamedLevelBeLoaded(1) + " " +
                   Application.CanStreamedLevelBeLoaded("Menu") + " " + Application.CanStreamedLevelBeLoaded("None") +
                   " " + Application.GetStreamProgressForLevel(1) + " " + Application.GetStreamProgressForLevel(7);
        }

        public static string TargetFrameRate(int rate)
        {
            int before = Application.targetFrameRate;
            Application.targetFrameRate = rate;
            return before + " " + Application.targetFrameRate;
        }

        public static void Quit(bool cancel)
        {
            Application.Quit();
            if (cancel)
                Application.CancelQuit();
        }

        public static object UnloadUnusedAssets()
        {
            return Resources.UnloadUnusedAssets();
        }
    }
}
