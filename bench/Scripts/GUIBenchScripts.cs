using VezudEngine;

namespace VezudBench
{
    // A GUI script's usual per-pass work: read the current event and take ten control IDs.
    public class GUIPassScript : MonoBehaviour
    {
        public static int s_Seen;

        void OnGUI()
        {
            Event current = Event.current;
            s_Seen += (int)current.type;
            for (int i = 0; i < 10; i++)
                GUIUtility.GetControlID(i, FocusType.Passive);
        }
    }
}
