using VezudEngine;

// Builds a quad mesh facing the camera on a game object of its own, gives it a material of the given shader and
// colour over a striped texture, and scrolls the texture across it every frame.
public class ScrollingQuad : MonoBehaviour
{
    public Shader shader;
    public Color color = new Color(0.2f, 0.75f, 0.85f, 1f);
    public Vector3 position = new Vector3(2.6f, 0.55f, -5f);
    public float size = 1f;
    public float scrollSpeed = 0.5f;

    Material material;

    void Start()
    {
        if (shader == null)
        {
            System.Console.Write("Quad: no shader\n");
            return;
        }
        float half = size * 0.5f;
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] {new Vector3(-half, -half, 0), new Vector3(-half, half, 0),
                                       new Vector3(half, half, 0), new Vector3(half, -half, 0)};
        mesh.uv = new Vector2[] {new Vector2(0, 0), new Vector2(0, 1), new Vector2(1, 1), new Vector2(1, 0)};
        mesh.triangles = new int[] {0, 1, 2, 0, 2, 3};
        mesh.RecalculateNormals();

        GameObject quad = new GameObject("Scrolling Quad", typeof(MeshFilter));
        Renderer drawn = (Renderer)quad.AddComponent("MeshRenderer");
        quad.transform.position = position;
        quad.GetComponent<MeshFilter>().mesh = mesh;
        material = new Material(shader);
        material.color = color;
        material.mainTexture = Stripes();
        drawn.material = material;
    }

    // Four stripes across: white and light grey in turn.
    static Texture2D Stripes()
    {
        Texture2D texture = new Texture2D(4, 1, TextureFormat.ARGB32, false);
        Color light = new Color(0.75f, 0.75f, 0.75f, 1f);
        texture.SetPixels(new Color[] {Color.white, light, Color.white, light});
        texture.filterMode = 0; // point
        texture.wrapMode = 0; // repeat
        texture.Apply();
        return texture;
    }

    void Update()
    {
        if (material != null)
            material.mainTextureOffset = new Vector2(Time.time * scrollSpeed, 0);
    }
}
