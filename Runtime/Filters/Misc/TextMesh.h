#pragma once

#include <string>

#include "Runtime/BaseClasses/GameObject.h"

class Font;
class Mesh;

// The 3-D text component: its text laid out into a mesh of its own that the game object's mesh renderer
// draws. The player does not register this class; its meshes are rebuilt only when a font asks.
class TextMesh : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(TextMesh, Vezud::Component, 102, false)
public:
    enum
    {
        kMaxCodeUnits = 16382, // 4 vertices per code unit must fit 16-bit indices
    };

    TextMesh(MemoryLabel label, ObjectCreationMode mode);
    ~TextMesh() override;

    void RebuildMesh();
    Mesh* GetOrCreateMesh();
    // The component's font, else the built-in one.
    Font* ResolveFont();

    void SetText(const std::string& text) { m_Text = text; }
    void SetFont(Font* font);
    void SetOffsetZ(float offset) { m_OffsetZ = offset; }
    void SetAlignment(SInt16 alignment) { m_Alignment = alignment; }
    void SetAnchor(SInt16 anchor) { m_Anchor = anchor; }
    void SetCharacterSize(float size) { m_CharacterSize = size; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetTabSize(float size) { m_TabSize = size; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    Mesh* GetMesh() const { return m_Mesh; }

private:
    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0.0F;
    SInt16 m_Alignment = 0;
    SInt16 m_Anchor = 0;
    float m_CharacterSize = 1.0F;
    float m_LineSpacing = 1.0F;
    float m_TabSize = 4.0F;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    Mesh* m_Mesh = nullptr;
    SInt32 m_MeshID = 0;
};
