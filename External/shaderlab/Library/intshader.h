#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "External/shaderlab/Library/ParserShader.h"

class ShaderErrors;

namespace ShaderLab
{
class PropertySheet;
class SubShader;

// A shader built for this device from its parsed text: the subshaders it can run (its fallback's copies after
// its own), the subshader chosen per rendering path, the queue and the defaults of its properties. Main thread.
class IntShader
{
public:
    enum RenderPath
    {
        kPathVertexLit = 0,
        kPathVertexLitLightmaps,
        kPathForward,
        kPathDeferred,
        kPathCount
    };

    IntShader();
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    // Light-mode masks, rendering paths, the queue and the projector flag; after parsing.
    void PostLoad();

    // The tag's value ID in the first subshader (firstOnly) or the first subshader that has it; -1 none.
    int GetTag(int tagID, bool firstOnly) const;
    // A new sheet holding the property defaults, for a material.
    PropertySheet* MakeProperties() const;

    std::vector<SubShader*>& GetSubShaders() { return m_SubShaders; }
    const std::vector<SubShader*>& GetSubShaders() const { return m_SubShaders; }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[static_cast<size_t>(index)]; }
    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    // -1 when no subshader serves the path.
    int GetChosenSubShader(int path) const { return m_Chosen[path]; }
    int GetRenderQueue() const { return m_RenderQueue; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int lod) { m_MaximumLOD = lod; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    const PropertySheet& GetDefaultProperties() const { return *m_DefaultProperties; }
    const std::string& GetFallbackName() const { return m_FallbackName; }
    const std::vector<std::pair<std::string, std::string>>& GetDependencies() const { return m_Dependencies; }
    // Instance IDs of the shaders this one takes passes or subshaders from or depends on.
    const std::vector<int>& GetUsedShaders() const { return m_UsedShaders; }

private:
    friend IntShader* CreateIntShader(const ParserShader& parsed, ShaderErrors& errors);
    void ResolveFallback(const std::string& shaderName);
    void ResolveDependencies(const std::string& shaderName);

    std::vector<SubShader*> m_SubShaders;
    int m_Chosen[kPathCount] = {-1, -1, -1, -1};
    int m_RenderQueue = 2000;
    int m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    PropertySheet* m_DefaultProperties;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
    std::vector<int> m_UsedShaders;
};

// Finds another shader's built form by its declared name (parsing it first when it waits for that), writing
// its instance ID (0 when none). Installed by the shader assets; without it no shader is found.
typedef IntShader* (*IntShaderLookup)(const std::string& name, int* instanceID);
void SetIntShaderLookup(IntShaderLookup lookup);

// Parses and builds a shader for this device; null on a parse error or when no subshader can run. Entries of
// errors without the keep flag are dropped first. The caller owns the parse result left in parsed.
IntShader* ParseShader(const char* text, size_t length, std::unique_ptr<ParserShader>& parsed, ShaderErrors& errors,
                       int rendererType);
// Builds the runtime objects from parse records (used passes and fallback resolved, unsupported parts dropped).
IntShader* CreateIntShader(const ParserShader& parsed, ShaderErrors& errors);

// "Background", "Geometry", "AlphaTest", "Transparent", "Overlay", without case, optionally followed by a
// signed offset ("Geometry+1"). False when the text names no queue.
bool ParseQueueName(const std::string& text, int& queue);
} // namespace ShaderLab
