using System;
using System.Reflection;
using VezudEngine;
using VezudEngine.SocialPlatforms;
using VezudEngine.SocialPlatforms.GameCenter;

namespace VezudTests
{
    // The managed side of the game-service platform, driven through the methods its back end calls by name.
    public static partial class SelfTests
    {
        static object CallPlatform(string name, params object[] arguments)
        {
            MethodInfo method = typeof(GameCenterPlatform).GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic);
            return method.Invoke(null, arguments);
        }

        static object PlatformField(string name)
        {
            return typeof(GameCenterPlatform).GetField(name, BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
        }

        public static string GameCenterChecksAuthenticationFirst()
        {
            GameCenterPlatform platform = new GameCenterPlatform();
            ((LocalUser)platform.localUser).SetAuthenticated(false);
            typeof(GameCenterPlatform).GetField("s_AchievementLoaderCallback", BindingFlags.Static | BindingFlags.NonPublic)
                .SetValue(null, null);
            int answered = -1;
            bool reported = true;
            platform.LoadAchievements(list => answered = list.Length);
            platform.ReportScore(5, "board", ok => reported = ok);
            if (answered != 0 || reported)
                return "not answered at once: " + answered + " " + reported;
            // The delegate was not stored: a late answer reaches nobody.
            return PlatformField("s_AchievementLoaderCallback") == null ? "" : "the request reached the back end";
        }

        public static string GameCenterAuthenticatesOnlyForOne()
        {
            string answers = "";
            typeof(GameCenterPlatform).GetField("s_AuthenticateCallback", BindingFlags.Static | BindingFlags.NonPublic)
                .SetValue(null, (Action<bool>)(ok => answers += ok + " "));
            CallPlatform("AuthenticateCallbackWrapper", 2);
            CallPlatform("AuthenticateCallbackWrapper", 1);
            return answers == "False True " ? "" : answers;
        }

        public static string GameCenterRecordsConvert()
        {
            GcUserProfileData user = new GcUserProfileData();
            user.userName = "a";
            user.isFriend = 2;
            GcAchievementData achievement = new GcAchievementData();
            achievement.m_Completed = 2;
            achievement.m_LastReportedDate = 86400;
            GcScoreData score = new GcScoreData();
            score.m_Date = 86400;
            score.m_ValueLow = 5;
            score.m_ValueHigh = 1;
            DateTime day = new DateTime(1970, 1, 2, 0, 0, 0);
            string problems = "";
            if (user.ToUserProfile().isFriend)
                problems += "friend flag 2 is a friend; ";
            if (!achievement.ToAchievement().completed)
                problems += "completed 2 is not completed; ";
            if (achievement.ToAchievement().lastReportedDate != day || score.ToScore().date != day)
                problems += "date " + score.ToScore().date + "; ";
            if (score.ToScore().value != (1L << 32) + 5)
                problems += "value " + score.ToScore().value;
            return problems;
        }

        public static string GameCenterClearKeepsAnArrayOfTheSameSize()
        {
            CallPlatform("ClearFriends", 3);
            object first = PlatformField("s_friends");
            CallPlatform("ClearFriends", 3);
            object second = PlatformField("s_friends");
            CallPlatform("ClearFriends", 2);
            object third = PlatformField("s_friends");
            CallPlatform("SetFriendImage", null, 7); // logged and ignored
            return first == second && second != third && ((UserProfile[])third).Length == 2 ? "" : "arrays differ";
        }

        public static string GameCenterNeverLoadedLeaderboardIsNotLoading()
        {
            GameCenterPlatform platform = new GameCenterPlatform();
            LocalUser user = (LocalUser)platform.localUser;
            user.SetAuthenticated(true);
            bool loading = platform.GetLoading(platform.CreateLeaderboard());
            user.SetAuthenticated(false);
            return loading ? "a never-loaded leaderboard is loading" : "";
        }

        public static string GameCenterLeaderboardAnswersFillTheLeaderboard()
        {
            Leaderboard board = new Leaderboard();
            object gc = Activator.CreateInstance(typeof(GcLeaderboard), BindingFlags.Instance | BindingFlags.NonPublic,
                                                 null, new object[] { board }, null);
            GcScoreData score = new GcScoreData();
            score.m_Category = "b";
            score.m_ValueLow = 42;
            score.m_PlayerID = "p";
            score.m_Rank = 1;
            Type type = typeof(GcLeaderboard);
            BindingFlags flags = BindingFlags.Instance | BindingFlags.NonPublic;
            type.GetMethod("SetScores", flags).Invoke(gc, new object[] { new GcScoreData[] { score } });
            type.GetMethod("SetLocalScore", flags).Invoke(gc, new object[] { score });
            type.GetMethod("SetMaxRange", flags).Invoke(gc, new object[] { 7u });
            type.GetMethod("SetTitle", flags).Invoke(gc, new object[] { "Best" });
            bool ok = board.scores.Length == 1 && board.scores[0].value == 42 && board.localUserScore.userID == "p" &&
                      board.maxRange == 7 && board.title == "Best";
            return ok ? "" : board.ToString();
        }
    }
}
