using System.Runtime.InteropServices;

namespace VezudEngine
{
    // Laid out like the engine's native record, as every value type of the API.
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector2
    {
        public float x;
        public float y;

        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }
    }
}
