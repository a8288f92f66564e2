using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // Draws a mesh deformed by its bones.
    public class SkinnedMeshRenderer : Renderer
    {
        // Setting null clears the bone list.
        public extern Transform[] bones
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
