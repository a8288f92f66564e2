#include "Runtime/Shaders/Shader.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/ScriptMapper.h"

Shader::~Shader()
{
    if (!IsPersistent())
        if (ScriptMapper* mapper = GetScriptMapperOrNull())
            mapper->RemoveShader(this);
}

IMPLEMENT_OBJECT_CLASS(Shader)
