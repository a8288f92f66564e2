using System.Collections;
using VezudEngine;

// Draws a textured quad over the upper right corner of every finished frame, after the cameras, with a material
// pass that ignores depth.
public class CornerOverlay : MonoBehaviour
{
    public Material material;
    public float left = 0.72f;
    public float bottom = 0.68f;
    public float size = 0.22f;

    IEnumerator Start()
    {
        while (true)
        {
            yield return new WaitForEndOfFrame();
            Draw();
        }
    }

    void Draw()
    {
        if (material == null || !material.SetPass(0))
            return;
        GL.PushMatrix();
        GL.LoadOrtho();
        GL.Begin(GL.QUADS);
        GL.TexCoord2(0, 0);
        GL.Vertex3(left, bottom, 0);
        GL.TexCoord2(0, 1);
        GL.Vertex3(left, bottom + size, 0);
        GL.TexCoord2(1, 1);
        GL.Vertex3(left + size, bottom + size, 0);
        GL.TexCoord2(1, 0);
        GL.Vertex3(left + size, bottom, 0);
        GL.End();
        GL.PopMatrix();
    }
}
