using System;
using VezudEngine;

namespace VezudTests
{
    // Script calls into meshes, mesh filters and renderers.
    public static class MeshProbe
    {
        static Mesh Quad()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0),
                                            new Vector3(0, 1, 0) };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            return mesh;
        }

        public static string VertexLimit()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[65535];
            int accepted = mesh.vertexCount;
            mesh.vertices = new Vector3[65536];
            return accepted + " " + mesh.vertexCount + " " + mesh.normals.Length + " " + mesh.tangents.Length + " " +
                   mesh.colors.Length + " " + mesh.uv2.Length;
        }

        // Every channel set from a script reads back as it was set.
        public static string Channels()
        {
            Mesh mesh = Quad();
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0.5f, 0.25f) };
            mesh.colors = new Color[] { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0, 0, 1, 1),
                                        new Color(1, 1, 1, 0) };
            mesh.normals = new Vector3[] { Vector3.up, Vector3.up, Vector3.up, new Vector3(0, 0, -1) };
            BoneWeight[] weights = new BoneWeight[4];
            weights[3].boneIndex1 = 1;
            weights[3].weight0 = 0.75f;
            weights[3].weight1 = 0.25f;
            mesh.boneWeights = weights;
            Matrix4x4 pose = Matrix4x4.identity;
            pose.m03 = -2;
            mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, pose };
            Vector2 uv = mesh.uv[3];
            Color color = mesh.colors[3];
            BoneWeight weight = mesh.boneWeights[3];
            return mesh.vertices[2].y + " " + mesh.normals[3].z + " " + uv.x + "," + uv.y + " " + color.g + "," +
                   color.a + " " + weight.boneIndex1 + ":" + weight.weight1 + " " + mesh.bindposes.Length + ":" +
                   mesh.bindposes[1].m03 + " " + mesh.triangles.Length + " " + mesh.uv2.Length;
        }

        public static string SubMeshes()
        {
            Mesh mesh = Quad();
            mesh.subMeshCount = 3;
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 1);
            mesh.SetTriangleStrip(new int[] { 0, 1, 3, 2 }, 2);
            string s = mesh.subMeshCount + " " + mesh.triangles.Length + " " + mesh.GetTriangles(2).Length + " " +
                       mesh.GetTriangleStrip(2).Length;
            mesh.subMeshCount = 0;
            s += " | " + mesh.subMeshCount;
            mesh.triangles = new int[] { 0, 2, 3 };
            s += " | " + mesh.subMeshCount + " " + mesh.GetTriangles(0)[1];
            mesh.subMeshCount = 3;
            mesh.triangles = new int[] { 0, 1 };
            s += " | " + mesh.subMeshCount + " " + mesh.triangles.Length;
            mesh.subMeshCount = 2;
            s += " | " + mesh.GetTriangles(1).Length + " " + mesh.GetTriangles(5).Length;
            return s;
        }

        static CombineInstance Placed(Mesh mesh, int subMesh, float x)
        {
            CombineInstance instance = new CombineInstance();
            instance.mesh = mesh;
            instance.subMeshIndex = subMesh;
            Matrix4x4 matrix = Matrix4x4.identity;
            matrix.m03 = x;
            instance.transform = matrix;
            return instance;
        }

        // Three copies of a quad side by side in one sub-mesh, then the refusals.
        public static string Combine()
        {
            Mesh quad = Quad();
            Mesh joined = new Mesh();
            joined.CombineMeshes(new CombineInstance[] { Placed(quad, 0, 0), Placed(quad, 0, 2), Placed(quad, 0, 4) },
                                 true, true);
            string s = joined.vertexCount + " " + joined.subMeshCount + " " + joined.triangles.Length + " " +
                       joined.vertices[9].x + " " + joined.triangles[17];
            joined.CombineMeshes(new CombineInstance[] { Placed(quad, 0, 0), Placed(quad, 3, 0) }, false, false);
            joined.CombineMeshes(new CombineInstance[] { Placed(joined, 0, 0) }, true, false);
            s += " | " + joined.vertexCount;
            return s;
        }

        // The managed composites: combining by default merges and applies the matrices, bounds and normals are
        // recomputed, the second uv name is the second set, and Clear empties the mesh.
        public static string Composites()
        {
            Mesh quad = Quad();
            Mesh joined = new Mesh();
            joined.CombineMeshes(new CombineInstance[] { Placed(quad, 0, 0), Placed(quad, 0, 2) });
            string s = joined.vertexCount + " " + joined.subMeshCount + " " + joined.vertices[5].x;
            joined.CombineMeshes(new CombineInstance[] { Placed(quad, 0, 0), Placed(quad, 0, 2) }, false);
            s += " " + joined.subMeshCount + " " + joined.vertices[5].x;
            joined.RecalculateBounds();
            s += " " + joined.bounds.center.x + "," + joined.bounds.extents.x;
            Bounds set = new Bounds();
            set.center = new Vector3(7, 0, 0);
            joined.bounds = set;
            s += " " + joined.bounds.center.x;
            joined.RecalculateNormals();
            s += " " + joined.normals.Length + " " + Math.Abs(joined.normals[0].z);
            joined.uv2Alias = new Vector2[8];
            s += " " + joined.uv2.Length + " " + joined.uv2Alias.Length;
            joined.Clear();
            s += " " + joined.vertexCount;
            return s;
        }

        public static string NullMaterialArray(Renderer renderer)
        {
            try
            {
                renderer.sharedMaterials = null;
            }
            catch (NullReferenceException e)
            {
                return e.Message;
            }
            return "no exception";
        }

        public static string Materials(Renderer renderer)
        {
            string s = (renderer.sharedMaterial == null ? "null" : "material") + " " + renderer.sharedMaterials.Length;
            Material instance = renderer.material;
            s += " | " + instance.name + " " + renderer.sharedMaterials.Length + " " +
                 (renderer.sharedMaterial == instance) + " " + (renderer.material == instance);
            renderer.sharedMaterials = new Material[] { null, instance };
            s += " | " + renderer.sharedMaterials.Length + " " + (renderer.sharedMaterials[0] == null) + " " +
                 (renderer.sharedMaterials[1] == instance) + " " + renderer.materials.Length;
            return s;
        }

        public static string EmptySlot(Renderer renderer)
        {
            renderer.material = null;
            return renderer.sharedMaterials.Length + " " + (renderer.sharedMaterial == null);
        }

        public static string State(Renderer renderer)
        {
            renderer.enabled = false;
            string s = renderer.enabled + " " + renderer.isVisible;
            renderer.enabled = true;
            Bounds bounds = renderer.bounds;
            return s + " " + renderer.enabled + " " + bounds.center.x + "," + bounds.center.y + " " + bounds.extents.x;
        }

        public static void SetBones(SkinnedMeshRenderer renderer, Transform bone)
        {
            renderer.bones = bone != null ? new Transform[] { bone, null } : null;
        }

        public static string SkinnedMesh(SkinnedMeshRenderer renderer, Mesh mesh)
        {
            string before = renderer.sharedMesh == null ? "null" : "mesh";
            renderer.sharedMesh = mesh;
            return before + " " + (renderer.sharedMesh == mesh);
        }

        public static string Filter(MeshFilter filter, Mesh mesh)
        {
            filter.sharedMesh = mesh;
            string s = (filter.sharedMesh == mesh) + "";
            Mesh own = filter.mesh;
            s += " " + (own != mesh) + " " + (filter.sharedMesh == own) + " " + (filter.mesh == own) + " " + own.name;
            filter.mesh = mesh;
            return s + " " + (filter.sharedMesh == mesh);
        }

        public static void SetSharedMesh(MeshFilter filter, Mesh mesh)
        {
            filter.sharedMesh = mesh;
        }
    }
}
