#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

class Mesh;
struct SourceFile;

// A Mesh from its "mesh:" block: "vertices" ([x, y, z] lists) with optional "normals", "uv", "uv2", "colors",
// "tangents" and "submeshes" (each { triangles: [...] } or { strip: [...] }), or "shape:" one of cube, sphere,
// capsule, cylinder, plane, quad with optional sizes. The mesh is filled through its own editing operations;
// normals are computed when absent. False with "file:line: mesh: reason" in message (an engine error included).
bool FillMeshFromDescription(Mesh& mesh, const SourceFile& file, const YAML::Node& block, std::string& message);
