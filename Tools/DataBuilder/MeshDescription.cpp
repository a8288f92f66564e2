/*
 * Turns a parsed YAML "mesh:" block into an engine Mesh in two stages. First, either Shape
 * generates positions, normals, uv and one triangle list for a built-in primitive, or Lists copies
 * explicit arrays and submeshes into a MeshParts. Then FillMeshFromDescription hands each array to
 * the Mesh through its setters. An ErrorCatcher owns the console hook for that whole second stage,
 * so the first engine error after a setter is reported at the YAML line of the key that fed it.
 * Every refusal goes through Fail, which formats "path:line: mesh: text" into the message.
 */
#include "Tools/DataBuilder/MeshDescription.h"

#include <array>
#include <cmath>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/FieldWriter.h"

namespace
{
constexpr float kPi = 3.14159265358979F;

// Staging area filled completely before the Mesh is touched. An empty vector means that channel
// was not given, and its setter is then skipped.
struct MeshParts
{
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uv;
    std::vector<Vector2f> uv2;
    std::vector<ColorRGBAf> colors;
    std::vector<Vector4f> tangents;
    // Per vertex: four weights, then four bone indices.
    std::vector<std::array<float, 8>> boneWeights;
    std::vector<Matrix4x4f> bindPoses;
    // One index list. node remembers the YAML entry so a refusal points at that submesh's line;
    // for generated shapes it stays undefined and the block's line is used instead.
    struct Part
    {
        std::vector<UInt32> indices;
        bool strip = false;
        YAML::Node node;
    };
    std::vector<Part> submeshes;
};

bool Fail(const SourceFile& file, const YAML::Node& node, const std::string& text, std::string& message)
{
    const int line = node.IsDefined() ? node.Mark().line + 1 : 0;
    message = Format("%s:%d: mesh: %s", file.descriptionPath.c_str(), line, text.c_str());
    return false;
}

// True only for a sequence of exactly count numeric scalars. A non-numeric element throws from
// as<float> and turns into false, leaving out partly written.
bool Floats(const YAML::Node& node, size_t count, float* out)
{
    if (!node.IsSequence() || node.size() != count)
        return false;
    try
    {
        for (size_t i = 0; i < count; ++i)
            out[i] = node[i].as<float>();
    }
    catch (const YAML::Exception&)
    {
        return false;
    }
    return true;
}

// Writes width floats straight into each element's storage, so T must be exactly width contiguous
// floats (Vector3f with 3, ColorRGBAf with 4, the 8-float array, Matrix4x4f with 16). out is
// resized first, so after a failure it keeps the new size.
template <class T> bool List(const YAML::Node& node, size_t width, std::vector<T>& out)
{
    if (!node.IsSequence())
        return false;
    out.resize(node.size());
    for (size_t i = 0; i < node.size(); ++i)
        if (!Floats(node[i], width, reinterpret_cast<float*>(&out[i])))
            return false;
    return true;
}

// Adds the triangle wound so that its face normal points along the intended outside.
void AddTriangle(MeshParts& parts, UInt32 a, UInt32 b, UInt32 c)
{
    // Example: a = (0,0,0), b = (1,0,0), c = (0,1,0) gives face (0,0,1). If the three vertex
    // normals sum toward -z, the dot product is negative and the order becomes a, c, b.
    const Vector3f face = Cross(parts.vertices[b] - parts.vertices[a], parts.vertices[c] - parts.vertices[a]);
    const Vector3f outside = parts.normals[a] + parts.normals[b] + parts.normals[c];
    if (Dot(face, outside) < 0.0F)
        std::swap(b, c);
    // Always appends to submesh 0, so callers must have at least one submesh (Shape resizes to 1
    // before generating).
    parts.submeshes[0].indices.insert(parts.submeshes[0].indices.end(), {a, b, c});
}

// Keeps vertices, normals and uv the same length, which the generated index lists rely on.
void AddVertex(MeshParts& parts, const Vector3f& position, const Vector3f& normal, const Vector2f& uv)
{
    parts.vertices.push_back(position);
    parts.normals.push_back(normal);
    parts.uv.push_back(uv);
}

// A grid of (columns + 1) x (rows + 1) vertices made by at(u, v) with u, v in [0, 1], and its quads.
template <class At> void Grid(MeshParts& parts, int columns, int rows, At at)
{
    // Indices are offset by the vertices already present, so a grid can sit after or before other
    // geometry, as the cylinder's caps do.
    const UInt32 first = UInt32(parts.vertices.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
        {
            Vector3f position, normal;
            // Divides by columns and rows, so both must be at least 1.
            const Vector2f uv(float(c) / float(columns), float(r) / float(rows));
            at(uv.x, uv.y, position, normal);
            AddVertex(parts, position, normal, uv);
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            // a is the cell's corner at (c, r), b is one column on, d is one row on and e is
            // diagonal. Example with columns = 2, cell (0,0): a = first, b = first+1, d = first+3,
            // e = first+4.
            const UInt32 a = first + UInt32(r * (columns + 1) + c), b = a + 1, d = a + UInt32(columns + 1), e = d + 1;
            // A triangle whose edges have a zero cross product has no area and is skipped, for
            // instance where at() collapses a row to one point.
            if (SqrMagnitude(Cross(parts.vertices[b] - parts.vertices[a], parts.vertices[d] - parts.vertices[a])) > 0)
                AddTriangle(parts, a, b, d);
            if (SqrMagnitude(Cross(parts.vertices[e] - parts.vertices[b], parts.vertices[d] - parts.vertices[b])) > 0)
                AddTriangle(parts, b, e, d);
        }
}

// Each of the six faces gets its own four vertices, so corners are not shared and every face keeps
// its flat normal. h is half the edge length.
void Cube(MeshParts& parts, float size)
{
    const float h = size * 0.5F;
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0F, -1.0F})
        {
            const Vector3f n = axes[axis] * sign;
            const Vector3f u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            const UInt32 first = UInt32(parts.vertices.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                // Bit 0 of corner picks -u or +u and bit 1 picks -v or +v. Corners 0 to 3 are
                // therefore (-,-), (+,-), (-,+), (+,+).
                const float su = (corner & 1) ? 1.0F : -1.0F, sv = (corner & 2) ? 1.0F : -1.0F;
                AddVertex(parts, (n + u * su + v * sv) * h, n, Vector2f(su * 0.5F + 0.5F, sv * 0.5F + 0.5F));
            }
            // The quad is split along the corner 1 to corner 2 diagonal. AddTriangle fixes the
            // winding for whichever way the face points.
            AddTriangle(parts, first, first + 1, first + 2);
            AddTriangle(parts, first + 2, first + 1, first + 3);
        }
}

// A sphere of the radius whose upper half is lifted and lower half lowered by `stretch` (a capsule).
void Sphere(MeshParts& parts, float radius, float stretch)
{
    // Rings run from the top pole (theta 0, y = +radius) down to the bottom pole. Each ring has
    // segments + 1 vertices.
    const int segments = 24, rings = 16;
    const UInt32 first = UInt32(parts.vertices.size());
    int rows = 0;
    for (int ring = 0; ring <= rings; ++ring)
        for (int copy = 0; copy < ((stretch != 0.0F && ring == rings / 2) ? 2 : 1); ++copy)
        {
            const float theta = kPi * float(ring) / float(rings);
            // Rings above the equator and the equator's first copy move up by stretch; all others
            // move down.
            const float lift = ring < rings / 2 || (ring == rings / 2 && copy == 0) ? stretch : -stretch;
            // s runs to segments inclusive, so the seam column appears twice, with u = 0 and u = 1
            // at the same position.
            for (int s = 0; s <= segments; ++s)
            {
                const float phi = 2.0F * kPi * float(s) / float(segments);
                const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                AddVertex(parts, n * radius + Vector3f(0, lift, 0), n,
                          Vector2f(float(s) / float(segments), 1.0F - float(ring) / float(rings)));
            }
            ++rows;
        }
    // Row r is joined to row r+1 as in Grid, but without the area test.
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const UInt32 a = first + UInt32(r * (segments + 1) + s), b = a + 1, d = a + UInt32(segments + 1), e = d + 1;
            // Row 0 is the top pole, where a and b coincide, so the a, b, d triangle would have no
            // area.
            if (r != 0)
                AddTriangle(parts, a, b, d);
            // In the last row pair, d and e lie on the bottom pole, so b, e, d would have no area.
            if (r + 2 != rows)
                AddTriangle(parts, b, e, d);
        }
}

void Cylinder(MeshParts& parts, float radius, float height)
{
    const int segments = 24;
    const float h = height * 0.5F;
    // Side wall as a 24 by 1 grid: v = 0 lies at y = -h and v = 1 at y = +h, with horizontal
    // outward normals.
    Grid(parts, segments, 1,
         [&](float u, float v, Vector3f& p, Vector3f& n)
         {
             const float phi = 2.0F * kPi * u;
             n = Vector3f(std::cos(phi), 0, std::sin(phi));
             p = n * radius + Vector3f(0, v * height - h, 0);
         });
    // Each cap gets a centre and its own rim vertices, so the caps have flat ±y normals and do not
    // share the side's normals.
    for (float sign : {1.0F, -1.0F})
    {
        const Vector3f n(0, sign, 0);
        const UInt32 centre = UInt32(parts.vertices.size());
        AddVertex(parts, Vector3f(0, sign * h, 0), n, Vector2f(0.5F, 0.5F));
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0F * kPi * float(s) / float(segments);
            AddVertex(parts, Vector3f(std::cos(phi) * radius, sign * h, std::sin(phi) * radius), n,
                      Vector2f(std::cos(phi) * 0.5F + 0.5F, std::sin(phi) * 0.5F + 0.5F));
        }
        // A fan around the centre. AddTriangle reverses it for the bottom cap, whose normal is -y.
        for (int s = 0; s < segments; ++s)
            AddTriangle(parts, centre, centre + 1 + UInt32(s), centre + 2 + UInt32(s));
    }
}

// An absent key keeps the default and succeeds. A present key must be a number above 0; a
// non-number, 0 or a negative value gives false.
bool OptionalSize(const YAML::Node& block, const char* key, float& value)
{
    if (!block[key])
        return true;
    try
    {
        value = block[key].as<float>();
    }
    catch (const YAML::Exception&)
    {
        return false;
    }
    return value > 0.0F;
}

bool Shape(const SourceFile& file, const YAML::Node& block, MeshParts& parts, std::string& message)
{
    // A non-scalar "shape" becomes an empty string, which reaches the final else and is refused.
    const std::string shape = block["shape"].IsScalar() ? block["shape"].as<std::string>() : std::string();
    // A plane defaults to size 10 and every other shape to 1.
    float size = shape == "plane" ? 10.0F : 1.0F, radius = 0.5F, height = 2.0F;
    // The key's first letter picks the variable it sets.
    for (const char* key : {"size", "radius", "height"})
        if (!OptionalSize(block, key, key[0] == 's' ? size : key[0] == 'r' ? radius : height))
            return Fail(file, block[key], Format("'%s' must be a positive number", key), message);
    // Only the shape's own keys and the two that FillMeshFromDescription reads later are accepted,
    // so arrays such as "vertices" cannot be mixed with a shape.
    for (YAML::const_iterator it = block.begin(); it != block.end(); ++it)
    {
        const std::string key = it->first.as<std::string>();
        if (key != "shape" && key != "size" && key != "radius" && key != "height" && key != "compression" &&
            key != "usage")
            return Fail(file, it->first, Format("unknown key '%s' beside a shape", key.c_str()), message);
    }
    // AddTriangle writes into submesh 0, so it must exist before any shape is generated.
    parts.submeshes.resize(1);
    if (shape == "cube")
        Cube(parts, size);
    else if (shape == "sphere")
        Sphere(parts, radius, 0.0F);
    else if (shape == "capsule")
        Sphere(parts, radius, std::max(height * 0.5F - radius, 0.0F));
    else if (shape == "cylinder")
        Cylinder(parts, radius, height);
    else if (shape == "plane")
        Grid(parts, 10, 10,
             [&](float u, float v, Vector3f& p, Vector3f& n)
             {
                 // A 10 by 10 grid in the XZ plane, centred on the origin, facing +y.
                 n = Vector3f(0, 1, 0);
                 p = Vector3f((u - 0.5F) * size, 0, (v - 0.5F) * size);
             });
    else if (shape == "quad")
        Grid(parts, 1, 1,
             [&](float u, float v, Vector3f& p, Vector3f& n)
             {
                 // A single cell in the XY plane, centred, facing -z.
                 n = Vector3f(0, 0, -1);
                 p = Vector3f((u - 0.5F) * size, (v - 0.5F) * size, 0);
             });
    else
        return Fail(file, block["shape"], "the shape is one of cube, sphere, capsule, cylinder, plane, quad", message);
    return true;
}

// With no "submeshes" key, parts.submeshes stays empty and the mesh later gets one empty submesh.
bool Lists(const SourceFile& file, const YAML::Node& block, MeshParts& parts, std::string& message)
{
    for (YAML::const_iterator it = block.begin(); it != block.end(); ++it)
    {
        const std::string key = it->first.as<std::string>();
        bool ok = true;
        if (key == "vertices")
            ok = List(it->second, 3, parts.vertices);
        else if (key == "normals")
            ok = List(it->second, 3, parts.normals);
        else if (key == "uv")
            ok = List(it->second, 2, parts.uv);
        else if (key == "uv2")
            ok = List(it->second, 2, parts.uv2);
        else if (key == "colors")
            ok = List(it->second, 4, parts.colors);
        else if (key == "tangents")
            ok = List(it->second, 4, parts.tangents);
        else if (key == "boneWeights")
            ok = List(it->second, 8, parts.boneWeights);
        else if (key == "bindPoses")
            ok = List(it->second, 16, parts.bindPoses);
        else if (key == "compression" || key == "usage")
            continue; // read with the mesh
        else if (key == "submeshes")
        {
            // A copy: the iterator's value is a temporary the loop would outlive.
            const YAML::Node submeshes = it->second;
            if (!submeshes.IsSequence())
                return Fail(file, submeshes, "'submeshes' is a list", message);
            for (const YAML::Node& sub : submeshes)
            {
                MeshParts::Part part;
                part.node = sub;
                // A submesh must be a map with exactly one key. If that key is neither "triangles"
                // nor "strip", the lookup of "strip" is undefined and the entry is refused.
                const YAML::Node indices = sub.IsMap() && sub.size() == 1
                                               ? (sub["triangles"] ? sub["triangles"] : sub["strip"])
                                               : YAML::Node();
                if (!indices.IsDefined() || !indices.IsSequence())
                    return Fail(file, sub, "a submesh is { triangles: [...] } or { strip: [...] }", message);
                part.strip = bool(sub["strip"]);
                for (const YAML::Node& index : indices)
                {
                    // Starts at -1 so a node that fails to convert drops into the range check
                    // below and is reported.
                    long long value = -1;
                    try
                    {
                        value = index.as<long long>();
                    }
                    catch (const YAML::Exception&)
                    {
                    }
                    // Only the 16-bit range is checked here. Whether an index is below the vertex
                    // count is left to SetTriangles.
                    if (value < 0 || value > 0xFFFF)
                        return Fail(file, index, "an index is a number from 0 to 65535", message);
                    part.indices.push_back(UInt32(value));
                }
                parts.submeshes.push_back(part);
            }
        }
        else
            return Fail(file, it->first, Format("unknown key '%s'", key.c_str()), message);
        // The expected layout in the message is picked by key; "tangents" takes the final x, y, z,
        // w branch.
        if (!ok)
            return Fail(file, it->second,
                        Format("'%s' is a list of [%s] numbers", key.c_str(),
                               key == "vertices" || key == "normals" ? "x, y, z"
                               : key == "uv" || key == "uv2"         ? "u, v"
                               : key == "colors"                     ? "r, g, b, a"
                               : key == "boneWeights"                ? "w0, w1, w2, w3, bone0, bone1, bone2, bone3"
                               : key == "bindPoses"                  ? "16 matrix elements, column by column"
                                                                     : "x, y, z, w"),
                        message);
    }
    // Also refuses "vertices: []", which leaves the vector empty.
    if (parts.vertices.empty())
        return Fail(file, block, "a mesh needs 'vertices' or a 'shape'", message);
    return true;
}

// The engine's error texts while it lives: the builder reports them at the description's line.
class ErrorCatcher
{
public:
    // Saves the previous hook and installs its own. The destructor puts the saved one back, which
    // is why copying is deleted: a copy would restore it twice.
    ErrorCatcher() { GetConsoleHook(&m_Previous, &m_PreviousData), SetConsoleHook(&Hook, this); }
    ~ErrorCatcher() { SetConsoleHook(m_Previous, m_PreviousData); }
    ErrorCatcher(const ErrorCatcher&) = delete;
    ErrorCatcher& operator=(const ErrorCatcher&) = delete;
    // The first error since the last call, or empty.
    std::string Take()
    {
        std::string text;
        text.swap(m_Error);
        return text;
    }

private:
    // Keeps only the first error, exception or assert text until Take empties it; later ones are
    // dropped. Nothing is passed on to the previous hook.
    static void Hook(LogType type, const char* text, void* data)
    {
        ErrorCatcher& self = *static_cast<ErrorCatcher*>(data);
        if ((type == kLogTypeError || type == kLogTypeException || type == kLogTypeAssert) && self.m_Error.empty())
        {
            self.m_Error = text;
            // Trailing newlines and spaces are trimmed so the text fits on the single "file:line"
            // report.
            while (!self.m_Error.empty() && (self.m_Error.back() == '\n' || self.m_Error.back() == ' '))
                self.m_Error.pop_back();
        }
    }
    ConsoleHook m_Previous = nullptr;
    void* m_PreviousData = nullptr;
    std::string m_Error;
};
} // namespace

bool FillMeshFromDescription(Mesh& mesh, const SourceFile& file, const YAML::Node& block, std::string& message)
{
    if (!block.IsMap())
        return Fail(file, block, "the mesh block is a map of 'vertices' ... or a 'shape'", message);
    MeshParts parts;
    // The presence of "shape" picks generation; otherwise the block must list the arrays itself.
    if (block["shape"] ? !Shape(file, block, parts, message) : !Lists(file, block, parts, message))
        return false;
    // Matches the 16-bit limit on indices checked in Lists.
    if (parts.vertices.size() > 65535)
        return Fail(file, block, "a mesh holds at most 65535 vertices", message);

    ErrorCatcher errors;
    const UInt32 count = UInt32(parts.vertices.size());
    // True when the engine logged something since the last check; the message is then written at
    // at's line. Fail returns false, so !Fail is always true there.
    auto failed = [&](const YAML::Node& at)
    {
        const std::string error = errors.Take();
        return !error.empty() && !Fail(file, at, error, message);
    };
    mesh.SetVertices(parts.vertices.data(), count);
    if (!parts.normals.empty())
        mesh.SetNormals(parts.normals.data(), UInt32(parts.normals.size()));
    if (failed(block["normals"]))
        return false;
    if (!parts.uv.empty())
        mesh.SetUv(0, parts.uv.data(), UInt32(parts.uv.size()));
    if (failed(block["uv"]))
        return false;
    if (!parts.uv2.empty())
        mesh.SetUv(1, parts.uv2.data(), UInt32(parts.uv2.size()));
    if (failed(block["uv2"]))
        return false;
    if (!parts.colors.empty())
        mesh.SetColors(parts.colors.data(), UInt32(parts.colors.size()));
    if (failed(block["colors"]))
        return false;
    if (!parts.tangents.empty())
        mesh.SetTangents(parts.tangents.data(), UInt32(parts.tangents.size()));
    if (failed(block["tangents"]))
        return false;
    // Always at least one submesh, even when none were listed.
    mesh.SetSubMeshCount(UInt32(std::max<size_t>(parts.submeshes.size(), 1)));
    for (size_t s = 0; s < parts.submeshes.size(); ++s)
    {
        const MeshParts::Part& part = parts.submeshes[s];
        const YAML::Node at = part.node.IsDefined() ? part.node : block;
        // If SetTriangles refuses without logging anything, a generic text is written instead.
        if (!mesh.SetTriangles(part.indices.data(), UInt32(part.indices.size()), UInt32(s), part.strip))
        {
            if (!failed(at))
                Fail(file, at, "the indices were refused", message);
            return false;
        }
    }
    if (!parts.boneWeights.empty())
    {
        std::vector<BoneInfluence> skin(parts.boneWeights.size());
        for (size_t v = 0; v < skin.size(); ++v)
            for (int k = 0; k < 4; ++k)
            {
                // Bone indices arrive as floats. For example, 2.5, -1 or 70000 is refused, while
                // 3.0 becomes 3. Weights are taken exactly as given.
                const float bone = parts.boneWeights[v][size_t(4 + k)];
                if (bone < 0.0F || bone != std::floor(bone) || bone > 65535.0F)
                    return Fail(file, block["boneWeights"][v], "a bone index is a whole number from 0 to 65535",
                                message);
                skin[v].weight[k] = parts.boneWeights[v][size_t(k)];
                skin[v].boneIndex[k] = SInt32(bone);
            }
        mesh.SetBoneWeights(skin.data(), UInt32(skin.size()));
        if (failed(block["boneWeights"]))
            return false;
    }
    if (!parts.bindPoses.empty())
        mesh.SetBindposes(parts.bindPoses.data(), UInt32(parts.bindPoses.size()));
    // "compression" must be 0 to 3; "usage" may be any non-negative whole number. A non-integer
    // leaves -1 and is refused.
    for (const char* key : {"compression", "usage"})
    {
        if (!block[key])
            continue;
        int value = -1;
        try
        {
            value = block[key].as<int>();
        }
        catch (const YAML::Exception&)
        {
        }
        const bool compression = key[0] == 'c';
        if (value < 0 || (compression && value > 3))
            return Fail(file, block[key],
                        compression ? "'compression' is 0 (none) to 3" : "'usage' is a whole number of flags", message);
        if (compression)
            mesh.SetMeshCompression(UInt8(value));
        else
            mesh.SetMeshUsageFlags(value);
    }
    // Normals are computed only when none were given, and only after the triangles are set.
    if (parts.normals.empty())
        mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    // Catches anything logged by the bind poses, compression, usage or recalculation steps,
    // reported at the block's line.
    return !failed(block);
}
