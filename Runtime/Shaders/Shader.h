#pragma once

#include "Runtime/Scripting/TextAsset.h"

// A shader asset: its text, and the name it declares. Parsing and rendering state come with the renderer.
class Shader : public TextAsset
{
    DECLARE_OBJECT_CLASS(Shader, TextAsset, 48, false)
public:
    Shader(MemoryLabel label, ObjectCreationMode mode)
        : TextAsset(label, mode)
    {
    }
    ~Shader() override;
    // The name is the text's declared name; until the text is parsed it is the asset's name.
    const std::string& GetDeclaredName() const override
    {
        m_DeclaredName = GetName();
        return m_DeclaredName;
    }

private:
    mutable std::string m_DeclaredName;
};
