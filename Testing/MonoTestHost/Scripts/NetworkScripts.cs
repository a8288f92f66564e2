using System;
using System.Reflection;
using VezudEngine;

namespace VezudTests
{
    // What the network scripts saw, read back by the tests.
    public static class NetworkLog
    {
        static string s_Log = "";

        public static void Add(string entry)
        {
            s_Log += entry + "\n";
        }

        public static string Take()
        {
            string log = s_Log;
            s_Log = "";
            return log;
        }

        public static string Describe(NetworkMessageInfo info)
        {
            object viewID = typeof(NetworkMessageInfo)
                                .GetField("m_ViewID", BindingFlags.NonPublic | BindingFlags.Instance)
                                .GetValue(info);
            return "info " + (info.timestamp < 0 ? "-1" : "t") + " " + info.sender + " " + viewID;
        }
    }

    // RPCs of every parameter kind.
    public class RPCReceiver : MonoBehaviour
    {
        [RPC]
        void Values(bool flag, int number, float single, string text, NetworkPlayer player, NetworkViewID viewID,
                    Vector3 vector, Quaternion rotation, byte[] bytes)
        {
            NetworkLog.Add(gameObject.name + " Values " + flag + " " + number + " " + single + " " +
                           (text == null ? "null" : text) + " " + player + " " + viewID + " " + vector.x + "," +
                           vector.y + "," + vector.z + " " + rotation.w + " " + bytes.Length + ":" +
                           (bytes.Length > 0 ? bytes[bytes.Length - 1] : 0));
        }

        [RPC]
        void Text(string text)
        {
            NetworkLog.Add(gameObject.name + " Text " + (text == null ? "null" : text));
        }

        [RPC]
        void InfoOnly(NetworkMessageInfo info)
        {
            NetworkLog.Add(gameObject.name + " InfoOnly " + NetworkLog.Describe(info));
        }

        // Whose clock stamped the call: a sender's test stamp is below a second.
        [RPC]
        void Stamp(NetworkMessageInfo info)
        {
            NetworkLog.Add(gameObject.name + " Stamp " + info.sender + " " +
                           (info.timestamp < 1.0 ? "sender's" : "server's"));
        }

        [RPC]
        void Precise(double value)
        {
            NetworkLog.Add(gameObject.name + " Precise " + value);
        }

        [RPC]
        void Twice(int number)
        {
            NetworkLog.Add(gameObject.name + " first " + number);
            throw new InvalidOperationException("first receiver fails");
        }

        void Unmarked(int number)
        {
            NetworkLog.Add(gameObject.name + " Unmarked " + number);
        }
    }

    // A second script with one of the same RPCs.
    public class RPCSecondReceiver : MonoBehaviour
    {
        [RPC]
        void Twice(int number)
        {
            NetworkLog.Add(gameObject.name + " second " + number);
        }
    }

    // Sends and receives a counter with its network view.
    public class StateScript : MonoBehaviour
    {
        public int counter;
        public Vector3 where;

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            stream.Serialize(ref counter);
            stream.Serialize(ref where);
            NetworkLog.Add(gameObject.name + (stream.isReading ? " read " : " wrote ") + counter + " " +
                           NetworkLog.Describe(info));
        }
    }
}

namespace VezudTests
{
    // Tells the log it was instantiated over the network.
    public class InstantiatedScript : MonoBehaviour
    {
        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            NetworkLog.Add(gameObject.name + " OnNetworkInstantiate " + NetworkLog.Describe(info));
        }
    }
}

namespace VezudTests
{
    // Sends RPCs from a named object's network view; each answers the exception it met, or empty.
    public static class NetworkViewProbe
    {
        public static string Describe(string objectName)
        {
            NetworkView view = GameObject.Find(objectName).networkView;
            return view.viewID + " " + view.isMine + " " + view.owner;
        }

        public static string SendValues(string objectName)
        {
            object player = new NetworkPlayer();
            typeof(NetworkPlayer).GetField("index", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(player, 4);
            object viewID = new NetworkViewID();
            foreach (string field in new[] { "a", "b", "c" })
                typeof(NetworkViewID)
                    .GetField(field, BindingFlags.NonPublic | BindingFlags.Instance)
                    .SetValue(viewID, field == "a" ? 2 : field == "b" ? 9 : 1);
            return Run(() => GameObject.Find(objectName).networkView.RPC(
                           "Values", RPCMode.Others, true, -7, 1.5f, "hi", player, viewID, new Vector3(1, 2, 3),
                           Quaternion.identity, new byte[] { 1, 2, 9 }));
        }

        public static string SendText(string objectName, int player, string text)
        {
            object target = new NetworkPlayer();
            typeof(NetworkPlayer).GetField("index", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(target, player);
            return Run(() => GameObject.Find(objectName).networkView.RPC("Text", (NetworkPlayer)target, text));
        }

        public static string SendWrong(string objectName)
        {
            return Run(() => GameObject.Find(objectName).networkView.RPC("Precise", RPCMode.All, 1.5));
        }

        static string Run(Action send)
        {
            try
            {
                send();
                return "";
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
        }
    }
}
