#!/usr/bin/env python3
"""The engine's layers: every #include of an engine source runs down the layer order (or stays in its layer).

  cmake/check-layers.py                 checks the includes of every tracked C++ file
  cmake/check-layers.py --graph BUILD   also checks the library graph CMake wrote for BUILD: acyclic, every link
                                        runs down the layer order; prints the graph one library a line

Tests (*Tests.cpp), bench/ and fuzz/ may include any layer: they link what they exercise. Testing/ (the shared
test helpers) sits above every layer, so no engine source and no tool includes it.
"""
import os
import re
import subprocess
import sys

# Bottom to top: (layer, folders, libraries). A file belongs to the layer of its longest matching folder.
LAYERS = [
    ("foundation", ["Runtime/Utilities", "Runtime/Allocator", "Runtime/Threads", "Runtime/Math"], ["vezud_foundation"]),
    ("platform", ["Platform/Services", "Platform/Window", "Platform/Blitter", "Platform/Occlusion", "Platform/Physics",
                  "Platform/Audio", "Platform/Navigation", "Platform/Net"],
     ["vezud_services", "vezud_window", "vezud_blitter", "vezud_occlusion", "vezud_physics", "vezud_audio",
      "vezud_navigation", "vezud_net"]),
    ("baseclasses", ["Runtime/BaseClasses", "Runtime/Serialize/TransferFunctions"], ["vezud_baseclasses"]),
    ("serialize", ["Runtime/Serialize"], ["vezud_serialize"]),
    ("gfx", ["Runtime/GfxDevice", "Runtime/Graphics", "External/shaderlab"], ["vezud_gfx"]),
    ("scene", ["Runtime/GameCode", "Runtime/Input", "Runtime/Camera", "Runtime/Filters", "Runtime/Dynamics",
               "Runtime/Graphics/ParticleSystem",
               "Runtime/Shaders", "Runtime/Scripting", "Runtime/GUI", "Runtime/Animation", "Runtime/Audio",
               "Runtime/NavMesh"], ["vezud_scene"]),
    ("scripting", ["Runtime/Mono"], ["vezud_scripting"]),
    ("player", ["Runtime/Misc", "Runtime/Network", "PlatformDependent"], ["vezud_player"]),
    ("bindings", ["Runtime/Bindings"], ["vezud_bindings"]),
    ("shell", ["Classes"], ["vezud_shell"]),
    ("tools", ["Tools"],
     ["vezud_databuilder", "vezud_databuilder_mono", "vezud_serialized_inspect", "vezud_soundgen",
      "vezud_netstandins"]),
    ("testing", ["Testing"], ["vezud_testing", "vezud_serialize_testing", "vezud_gfx_testing", "vezud_scene_testing",
                 "vezud_image_testing", "vezud_navigation_testing", "vezud_http_testing"]),
]

# Includes allowed to run up, each with its reason: (including file, included file, why).
EXCEPTIONS = [
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    best, best_length = None, -1
    for index, (_, folders, _) in enumerate(LAYERS):
        for folder in folders:
            if (path == folder or path.startswith(folder + "/")) and len(folder) > best_length:
                best, best_length = index, len(folder)
    return best


def is_test_source(path):
    return path.endswith("Tests.cpp") or path.startswith(("bench/", "fuzz/"))


def check_includes(root):
    files = subprocess.check_output(["git", "-C", root, "ls-files", "*.cpp", "*.h"], text=True).split()
    allowed = {(source, target) for source, target, _ in EXCEPTIONS}
    used = set()
    failures = []
    for path in files:
        if is_test_source(path):
            continue
        own = layer_of(path)
        with open(os.path.join(root, path), errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if match is None:
                    continue
                target = match.group(1)
                if "/" not in target:
                    target = os.path.join(os.path.dirname(path), target)
                theirs = layer_of(target)
                if theirs is None or own is None or theirs <= own:
                    continue
                if (path, target) in allowed:
                    used.add((path, target))
                    continue
                failures.append("%s:%d includes %s: layer %s reaches up to %s" %
                                (path, number, target, LAYERS[own][0], LAYERS[theirs][0]))
    for source, target, _ in EXCEPTIONS:
        if (source, target) not in used:
            failures.append("stale exception: %s no longer includes %s" % (source, target))
    return failures


def check_graph(build):
    """Reads the library graph from `cmake --graphviz`; answers failures and the graph's lines."""
    dot = os.path.join(build, "layers", "libraries.dot")
    os.makedirs(os.path.dirname(dot), exist_ok=True)
    subprocess.check_call(["cmake", "--graphviz=" + dot, build], stdout=subprocess.DEVNULL)
    names, edges = {}, []
    with open(dot) as graph:
        for line in graph:
            node = re.match(r'\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', line)
            if node:
                names[node.group(1)] = node.group(2)
            edge = re.match(r'\s*"(node\d+)"\s*->\s*"(node\d+)"', line)
            if edge:
                edges.append((edge.group(1), edge.group(2)))
    library_layer = {library: index for index, (_, _, libraries) in enumerate(LAYERS) for library in libraries}
    links = {}
    for source, target in edges:
        a, b = names.get(source), names.get(target)
        if a in library_layer and b in library_layer:
            links.setdefault(a, set()).add(b)
    failures = []
    for library in library_layer:
        if library not in names.values():
            failures.append("library %s is not in the build" % library)
    for a, targets in links.items():
        for b in targets:
            if library_layer[b] > library_layer[a]:
                failures.append("%s (%s) links up to %s (%s)" %
                                (a, LAYERS[library_layer[a]][0], b, LAYERS[library_layer[b]][0]))
    # Depth-first search for a cycle among the libraries.
    state = {}

    def visit(library, path):
        state[library] = 1
        for target in sorted(links.get(library, ())):
            if state.get(target) == 1:
                failures.append("link cycle: " + " -> ".join(path + [library, target]))
            elif target not in state:
                visit(target, path + [library])
        state[library] = 2

    for library in sorted(links):
        if library not in state:
            visit(library, [])
    lines = []
    for index, (layer, _, libraries) in enumerate(LAYERS):
        for library in libraries:
            if library in names.values():
                lines.append("%-12s %-24s -> %s" % (layer, library, " ".join(sorted(links.get(library, ())))))
    return failures, lines


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    failures = check_includes(root)
    if len(sys.argv) == 3 and sys.argv[1] == "--graph":
        graph_failures, lines = check_graph(os.path.abspath(sys.argv[2]))
        failures += graph_failures
        print("\n".join(lines))
    elif len(sys.argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        print("layer check failed (the layers and the allowed exceptions are in cmake/check-layers.py)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
