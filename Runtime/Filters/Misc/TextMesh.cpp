/*
 * A component that lays out its text through TextLayout into a hidden mesh it owns and hands that
 * mesh to the game object's mesh renderer. The mesh is tracked by pointer and instance ID. When
 * the object at that ID is no longer the pointer, GetOrCreateMesh makes a fresh mesh and the
 * destructor leaves the old one alone. RebuildMesh copies the component's fields into layout
 * settings on each call, so setters take effect only at the next rebuild.
 */
#include "Runtime/Filters/Misc/TextMesh.h"

#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"

IMPLEMENT_OBJECT_CLASS(TextMesh)

namespace
{
constexpr UInt32 kTextChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
constexpr int kHideAndDontSave = 13;
constexpr int kMeshRendererClassID = 23;
} // namespace

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode)
    : Vezud::Component(label, mode)
{
}

TextMesh::~TextMesh()
{
    // The ID check keeps a mesh already destroyed elsewhere from being destroyed again.
    if (m_Mesh != nullptr && InstanceIDToObject(m_MeshID) == m_Mesh)
        Object::DestroyLocked(m_Mesh);
}

void TextMesh::SetFont(Font* font)
{
    m_Font = PPtr<Font>(font);
}

Font* TextMesh::ResolveFont()
{
    Font* font = m_Font;
    return font != nullptr ? font : TextLayout::GetDefaultFont();
}

Mesh* TextMesh::GetOrCreateMesh()
{
    if (m_Mesh == nullptr || InstanceIDToObject(m_MeshID) != m_Mesh)
    {
        m_Mesh = ProduceObject<Mesh>();
        m_Mesh->ResetToDefaults();
        m_Mesh->OnAfterLoad(kInstantiateOrCreateFromCode);
        m_Mesh->SetHideFlags(kHideAndDontSave);
        m_MeshID = m_Mesh->GetInstanceID();
    }
    return m_Mesh;
}

void TextMesh::RebuildMesh()
{
    Mesh* mesh = GetOrCreateMesh();
    TextLayoutSettings settings;
    settings.font = ResolveFont();
    TextLayout::SetText(settings, m_Text);
    // Past this many code units the 16-bit indices would wrap.
    if (settings.text.size() > size_t(kMaxCodeUnits))
        settings.text.resize(size_t(kMaxCodeUnits));
    settings.offsetZ = m_OffsetZ;
    settings.alignment = m_Alignment;
    settings.anchor = m_Anchor;
    settings.characterSize = m_CharacterSize;
    settings.lineSpacing = m_LineSpacing;
    settings.fontSize = m_FontSize;
    settings.fontStyle = m_FontStyle;
    // Non-grid fonts take a tenth of the character size, so a size of 10 gives one layout unit per
    // font unit.
    if (settings.font != nullptr && !settings.font->IsGridFont())
        settings.characterSize *= 0.1F;
    const float tabAdvance = settings.font != nullptr ? settings.font->GetTabAdvance() : 0.0F;
    // The tab size counts the font's tab advances and becomes layout units here. Example: tab size
    // 2, a tab advance of 1 and a scaled size of 1 put a stop every 2 units.
    settings.tabWidth = m_TabSize * tabAdvance * settings.characterSize;
    // Generate does not prepare the font itself, so it is done here before any layout.
    TextLayout::PrepareFont(settings);

    // The renderer gets the mesh on every rebuild, empty text included.
    if (Vezud::GameObject* gameObject = GetGameObjectPtr())
        if (auto* renderer = dynamic_cast<MeshRenderer*>(gameObject->QueryComponentDerived(kMeshRendererClassID)))
            renderer->SetSharedMesh(PPtr<Mesh>(mesh));

    const UInt32 length = UInt32(settings.text.size());
    mesh->Clear();
    // Sized for the whole text first so Generate can write into it, then trimmed to the count
    // Generate reports.
    mesh->ResizeVertices(length * 4, kTextChannels);
    std::vector<UInt16> indices(size_t(length) * 6);
    int vertexCount = 0;
    int indexCount = 0;
    AABB bounds = AABB::zero;
    // Empty text leaves zero vertices, zero indices and the zero box.
    if (length != 0)
    {
        // One stream of position and uv is the layout's vertex form; any other layout goes through a copy.
        const VertexData& data = mesh->GetVertexData();
        // Offset 12 is right after the three floats of position, and with the stride matching the
        // struct, the buffer can be written as TextLayoutVertex in place.
        const bool direct = data.GetChannel(kShaderChannelVertex).offset == 0 &&
                            data.GetChannel(kShaderChannelTexCoord0).offset == 12 &&
                            data.GetChannel(kShaderChannelVertex).stride == sizeof(TextLayoutVertex);
        if (direct)
            bounds = TextLayout::Generate(settings, reinterpret_cast<TextLayoutVertex*>(data.GetDataPointer()),
                                          indices.data(), vertexCount, indexCount);
        else
        {
            std::vector<TextLayoutVertex> vertices(size_t(length) * 4);
            bounds = TextLayout::Generate(settings, vertices.data(), indices.data(), vertexCount, indexCount);
            StrideIterator<Vector3f> positions = data.GetChannelBegin<Vector3f>(kShaderChannelVertex);
            StrideIterator<Vector2f> uvs = data.GetChannelBegin<Vector2f>(kShaderChannelTexCoord0);
            for (int i = 0; i < vertexCount; ++i)
            {
                positions[size_t(i)] = vertices[size_t(i)].position;
                uvs[size_t(i)] = vertices[size_t(i)].uv;
            }
        }
    }
    mesh->SetBounds(bounds);
    mesh->ResizeVertices(UInt32(vertexCount), kTextChannels);
    mesh->SetIndices(indices.data(), UInt32(indexCount), 0, kMeshIndices16Bit);
    mesh->SetChannelsDirty(kTextChannels, true);
}
