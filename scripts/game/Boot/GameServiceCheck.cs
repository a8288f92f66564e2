using System;
using VezudEngine;
using VezudEngine.SocialPlatforms;
using VezudEngine.SocialPlatforms.GameCenter;

// Signs the player in to the game service, reports a score and progress, then loads the leaderboard and says what
// it holds.
public class GameServiceCheck : MonoBehaviour
{
    public string leaderboard = "sprint";
    public int score = 950;

    GameCenterPlatform m_Platform = new GameCenterPlatform();
    ILeaderboard m_Board;

    void Start()
    {
        m_Platform.Authenticate(m_Platform.localUser, OnAuthenticated);
    }

    void OnAuthenticated(bool success)
    {
        Console.WriteLine("Game service: " + (success ? "signed in as " + m_Platform.localUser.userName : "not signed in"));
        if (!success)
            return;
        m_Board = m_Platform.CreateLeaderboard();
        m_Board.id = leaderboard;
        m_Platform.LoadScores(m_Board, OnLoadedBefore);
    }

    void OnLoadedBefore(bool success)
    {
        Console.WriteLine("Game service: best score so far " + (success ? m_Board.localUserScore.value : 0));
        m_Platform.ReportScore(score, leaderboard, OnScoreReported);
    }

    void OnScoreReported(bool success)
    {
        Console.WriteLine("Game service: score reported " + success);
        m_Platform.ReportProgress("firstRace", 100.0, OnProgressReported);
    }

    void OnProgressReported(bool success)
    {
        Console.WriteLine("Game service: progress reported " + success);
        m_Platform.LoadAchievements(OnAchievements);
    }

    void OnAchievements(IAchievement[] achievements)
    {
        foreach (IAchievement achievement in achievements)
            Console.WriteLine("Game service: achievement " + achievement.id + " " + achievement.percentCompleted);
        m_Board = m_Platform.CreateLeaderboard();
        m_Board.id = leaderboard;
        m_Platform.LoadScores(m_Board, OnLoaded);
    }

    void OnLoaded(bool success)
    {
        if (!success)
        {
            Console.WriteLine("Game service: the leaderboard did not load");
            return;
        }
        Console.WriteLine("Game service: leaderboard '" + m_Board.title + "' with " + m_Board.scores.Length +
                          " scores, ours " + m_Board.localUserScore.value);
    }
}
