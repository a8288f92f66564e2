using VezudEngine;

namespace VezudBench
{
    public class BenchTarget : MonoBehaviour
    {
        public void Empty()
        {
        }
    }
}
