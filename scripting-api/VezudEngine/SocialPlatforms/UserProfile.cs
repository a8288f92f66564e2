namespace VezudEngine.SocialPlatforms
{
    public class UserProfile : IUserProfile
    {
        // The texts a profile has before the service fills it.
        internal const string kPlaceholderName = "Uninitialized";
        internal const string kPlaceholderID = "0";

        protected string m_UserName;
        protected string m_ID;
        protected Texture2D m_Image;
        protected bool m_IsFriend;
        protected int m_State;

        public UserProfile()
        {
            m_UserName = kPlaceholderName;
            m_ID = kPlaceholderID;
            m_IsFriend = false;
            m_State = 3;
            m_Image = null;
        }

        public UserProfile(string name, string id, bool friend, int state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        public override string ToString()
        {
            return string.Concat(new object[] { id, " - ", userName, " - ", isFriend, " - ", state });
        }

        public void SetUserName(string name) { m_UserName = name; }
        public void SetUserID(string id) { m_ID = id; }
        public void SetImage(Texture2D image) { m_Image = image; }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_ID; } }
        public bool isFriend { get { return m_IsFriend; } }
        public int state { get { return m_State; } }
        public Texture2D image { get { return m_Image; } }
    }
}
