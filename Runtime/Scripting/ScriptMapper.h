#pragma once

#include <map>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

class Shader;
namespace ShaderLab
{
class IntShader;
}

// Shader names to the shaders of the built game, so shaders can be found by name at run time.
class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager, 94, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    ScriptMapper(MemoryLabel label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }

    // The last visible shader of the name, else the first hidden one; then the legacy name's; else null.
    Shader* FindShader(const std::string& name);
    // The named shader's built form (built now when it waits for that), its instance ID written (0 when none).
    ShaderLab::IntShader* FindShaderLabShader(const std::string& name, int* instanceID);
    // Removes every entry of the shader; true when the stored map changed.
    bool RemoveShader(Shader* shader);
    void AddShader(Shader* shader, const std::string& name);
    size_t GetShaderCount() const { return m_ObjectToName.size(); }

private:
    Shader* FindShaderExact(const std::string& name);
    void RebuildNameIndex();

    std::map<SInt32, std::string> m_ObjectToName; // by shader instance ID
    std::multimap<std::string, SInt32> m_NameToObject;
};

ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperOrNull();
