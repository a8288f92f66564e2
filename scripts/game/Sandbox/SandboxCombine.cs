using System;
using VezudEngine;

// Builds a diamond tile with mesh calls and shows copies of it joined into one mesh by its object's mesh filter.
public class SandboxCombine : MonoBehaviour
{
    public int copies = 4;
    public float spacing = 0.8f;

    void Start()
    {
        Mesh tile = new Mesh();
        tile.vertices = new Vector3[] { new Vector3(0, -0.35f, 0), new Vector3(0.3f, 0, 0), new Vector3(0, 0.35f, 0),
                                        new Vector3(-0.3f, 0, 0) };
        tile.uv = new Vector2[] { new Vector2(0.5f, 0), new Vector2(1, 0.5f), new Vector2(0.5f, 1),
                                  new Vector2(0, 0.5f) };
        tile.colors = new Color[] { Color.white, Color.white, Color.white, Color.white };
        tile.triangles = new int[] { 0, 2, 1, 0, 3, 2 };

        CombineInstance[] parts = new CombineInstance[copies];
        for (int i = 0; i < copies; ++i)
        {
            Matrix4x4 place = Matrix4x4.identity;
            place.m03 = i * spacing;
            place.m13 = (i % 2) * 0.4f;
            parts[i].mesh = tile;
            parts[i].subMeshIndex = 0;
            parts[i].transform = place;
        }
        Mesh joined = new Mesh();
        joined.CombineMeshes(parts, true, true);
        GetComponent<MeshFilter>().sharedMesh = joined;
        Console.Write("Combine: " + copies + " tiles of " + tile.vertexCount + " vertices joined into " +
                      joined.vertexCount + " vertices and " + joined.triangles.Length / 3 + " triangles\n");
    }
}
