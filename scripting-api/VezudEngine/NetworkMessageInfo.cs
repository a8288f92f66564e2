namespace VezudEngine
{
    // What a script's network messages learn of the message: when it was sent, who sent it and the view it is for.
    public struct NetworkMessageInfo
    {
        // Filled by the engine.
#pragma warning disable 649, 169
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;
#pragma warning restore 649, 169

        public double timestamp
        {
            get { return m_TimeStamp; }
        }

        public NetworkPlayer sender
        {
            get { return m_Sender; }
        }
    }
}
