// Internal calls of VezudEngine.Shader.

#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
MonoBoolean Shader_get_isSupported(MonoObject* self)
{
    Shader* shader = RequireNativeObject<Shader>(self);
    // False both when there is no native shader and when the shader is unsupported.
    return shader != nullptr && shader->IsSupported() ? 1 : 0;
}
} // namespace

void RegisterShaderBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Shader, get_isSupported);
}
