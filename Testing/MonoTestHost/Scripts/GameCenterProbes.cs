using System;
using System.Reflection;
using VezudEngine;
using VezudEngine.SocialPlatforms;
using VezudEngine.SocialPlatforms.GameCenter;

namespace VezudTests
{
    // Drives the game-service platform; each answer adds one line to the log the native test takes.
    public static class GameCenterProbe
    {
        static GameCenterPlatform s_Platform = new GameCenterPlatform();
        static string s_Log = "";
        static Leaderboard s_Board;

        static void Note(string line) { s_Log += line + "\n"; }

        public static string TakeLog()
        {
            string log = s_Log;
            s_Log = "";
            return log;
        }

        public static void Authenticate() { s_Platform.Authenticate(s_Platform.localUser, ok => Note("authenticated " + ok)); }
        public static string UserName() { return s_Platform.localUser.userName + "|" + s_Platform.localUser.id; }
        // 2^32 + 5: the value crosses as two words.
        public static void ReportScore(string board) { s_Platform.ReportScore((1L << 32) + 5, board, ok => Note("score " + ok)); }
        public static void ReportProgress(string id, double percent) { s_Platform.ReportProgress(id, percent, ok => Note("progress " + ok)); }
        public static void ReportHalf(string id) { ReportProgress(id, 50); }

        public static void LoadAchievements()
        {
            s_Platform.LoadAchievements(list =>
            {
                string line = "achievements " + list.Length;
                foreach (IAchievement a in list)
                    line += " " + a.id + "=" + a.percentCompleted + (a.completed ? "!" : "");
                Note(line);
            });
        }

        public static void LoadDescriptions()
        {
            s_Platform.LoadAchievementDescriptions(list =>
            {
                string line = "descriptions " + list.Length;
                foreach (IAchievementDescription d in list)
                    line += " " + d.id + ":" + d.title + ":" + d.points + (d.image != null ? ":image" : "");
                Note(line);
            });
        }

        public static void LoadFriends()
        {
            s_Platform.LoadFriends(s_Platform.localUser, ok =>
            {
                string line = "friends " + ok + " " + s_Platform.localUser.friends.Length;
                foreach (IUserProfile p in s_Platform.localUser.friends)
                    line += " " + p.userName + (p.isFriend ? "*" : "") + (p.image != null ? ":image" : "");
                Note(line);
            });
        }

        public static void LoadUsers(string ids)
        {
            s_Platform.LoadUsers(ids.Length == 0 ? new string[0] : ids.Split(','), list =>
            {
                string line = "users " + list.Length;
                foreach (IUserProfile p in list)
                    line += " " + p.userName;
                Note(line);
            });
        }

        public static void LoadScores(string board)
        {
            s_Platform.LoadScores(board, list =>
            {
                string line = "scores " + list.Length;
                foreach (IScore s in list)
                    line += " " + s.userID + "=" + s.value + "#" + s.rank;
                Note(line);
            });
        }

        public static void LoadBoard(string board, string users)
        {
            s_Board = (Leaderboard)s_Platform.CreateLeaderboard();
            s_Board.id = board;
            if (users.Length > 0)
                s_Board.SetUserFilter(users.Split(','));
            s_Platform.LoadScores(s_Board, ok =>
            {
                string line = "board " + ok + " '" + s_Board.title + "' " + s_Board.maxRange + " " + s_Board.scores.Length;
                foreach (IScore s in s_Board.scores)
                    line += " " + s.userID + "=" + s.value + "#" + s.rank;
                line += " local " + s_Board.localUserScore.value + " " + s_Board.localUserScore.formattedValue;
                Note(line);
            });
        }

        public static string BoardLoading() { return s_Platform.GetLoading(s_Board).ToString(); }

        // Loads the last board again and answers whether it counts as loading right after the request.
        public static string ReloadBoard()
        {
            s_Platform.LoadScores(s_Board, ok => Note("reloaded " + ok));
            return s_Platform.GetLoading(s_Board).ToString();
        }

        public static string BoardRecords()
        {
            FieldInfo boards = typeof(GameCenterPlatform).GetField("m_GcBoards", BindingFlags.Static | BindingFlags.NonPublic);
            return ((System.Collections.ICollection)boards.GetValue(null)).Count.ToString();
        }

        public static void ResetAchievements() { s_Platform.ResetAllAchievements(ok => Note("reset " + ok)); }

        public static Texture2D UserImage() { return GameCenterPlatform_UserImage(); }

        static Texture2D GameCenterPlatform_UserImage()
        {
            MethodInfo method = typeof(GameCenterPlatform).GetMethod("Internal_UserImage", BindingFlags.Static | BindingFlags.NonPublic);
            return (Texture2D)method.Invoke(null, null);
        }

        // A GcLeaderboard of its own: Dispose twice, Loading after it.
        public static string DisposeTwice()
        {
            Type type = typeof(GcLeaderboard);
            object board = Activator.CreateInstance(type, BindingFlags.Instance | BindingFlags.NonPublic, null,
                                                    new object[] { new Leaderboard() }, null);
            MethodInfo load = type.GetMethod("Internal_LoadScores", BindingFlags.Instance | BindingFlags.NonPublic);
            MethodInfo loading = type.GetMethod("Loading", BindingFlags.Instance | BindingFlags.NonPublic);
            MethodInfo dispose = type.GetMethod("Dispose", BindingFlags.Instance | BindingFlags.NonPublic);
            bool before = (bool)loading.Invoke(board, null);
            load.Invoke(board, new object[] { "board", 1, 10, 0, 2 });
            dispose.Invoke(board, null);
            dispose.Invoke(board, null);
            return before + " " + (bool)loading.Invoke(board, null);
        }
    }
}
