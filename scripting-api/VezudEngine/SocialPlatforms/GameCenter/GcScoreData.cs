using System;
using System.Runtime.InteropServices;

namespace VezudEngine.SocialPlatforms.GameCenter
{
    // A score as the service's back end fills it; the 64-bit value comes in two words.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string m_Category;
        public int m_ValueLow;
        public int m_ValueHigh;
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;

        public Score ToScore()
        {
            return new Score(m_Category, ((long)m_ValueHigh << 32) | (uint)m_ValueLow, m_PlayerID,
                                       GameCenterPlatform.DateFromSeconds(m_Date), m_FormattedValue, m_Rank);
        }

        public static Score[] ToScores(GcScoreData[] data)
        {
            Score[] scores = new Score[data.Length];
            for (int i = 0; i < data.Length; ++i)
                scores[i] = data[i].ToScore();
            return scores;
        }
    }
}
