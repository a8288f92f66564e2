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
        Console.Write("Game service: " + (success ? "signed in as " + m_Platform.localUser.userName : "not signed in") + "\n");
        if (!success)
            return;
        m_Board = m_Platform.CreateLeaderboard();
        m_Board.id = leaderboard;
        m_Platform.LoadScores(m_Board, OnLoadedBefore);
    }

    void OnLoadedBefore(bool success)
    {
        Console.Write("Game service: best score so far " + (success ? m_Board.localUserScore.value : 0) + "\n");
        m_Platform.ReportScore(score, leaderboard, OnScoreReported);
    }

    void OnScoreReported(bool success)
    {
        Console.Write("Game service: score reported " + success + "\n");
        m_Platform.ReportProgress("firstRace", 100.0, OnProgressReported);
    }

    void OnProgressReported(bool success)
    {
        Console.Write("Game service: progress reported " + success + "\n");
        m_Platform.LoadAchievements(OnAchievements);
    }

    void OnAchievements(IAchievement[] achievements)
    {
        foreach (IAchievement achievement in achievements)
            Console.Write("Game service: achievement " + achievement.id + " " + achievement.percentCompleted + "\n");
        m_Board = m_Platform.CreateLeaderboard();
        m_Board.id = leaderboard;
        m_Platform.LoadScores(m_Board, OnLoaded);
    }

    void OnLoaded(bool success)
    {
        if (!success)
        {
            Console.Write("Game service: the leaderboard did not load" + "\n");
            return;
        }
        Console.Write("Game service: leaderboard '" + m_Board.title + "' with " + m_Board.scores.Length +
                          " scores, ours " + m_Board.localUserScore.value + "\n");
    }
}
