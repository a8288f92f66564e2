using VezudEngine;

namespace VezudBench
{
    public class BenchTarget : MonoBehaviour
    {
        public void Empty()
        {
        }
    }

    public class EmptyUpdate : MonoBehaviour
    {
        void Update()
        {
        }
    }

    public class FloatArrayHolder : MonoBehaviour
    {
        public float[] values;
    }
}
