/*
 * Builds runtime passes from parsed passes and applies them while drawing. CreatePass turns render
 * state, channel bindings, programs and texture stages into a reference-counted Pass;
 * CreateGrabPass makes a pass that only copies the screen. IsSupported and ApplyPass share texture
 * combiners that are made on first need and freed with the pass. Grab passes share one static set
 * of pooled temporaries: the shared texture is replaced on every grab, and each named one is taken
 * once and reused until ReleaseGrabTextures returns them to the pool or ResetGrabTextures forgets
 * them.
 */
#include "External/shaderlab/Library/Pass.h"

#include "External/shaderlab/Library/GrabPassHooks.h"
#include "External/shaderlab/Library/ParserProgramBuilder.h"
#include "External/shaderlab/Library/Program.h"
#include "External/shaderlab/Library/PropertyNames.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace ShaderLab
{
namespace
{
// The position found by ComputeLightMode's case-insensitive match becomes the light mode, so this
// order is the mapping.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

// The coordinate generation of a stage's environment: the sheet's, else the global sheet's; none without one.
int StageTexGen(const PropertySheet* sheet, int textureID)
{
    const TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(textureID) : nullptr;
    if (env == nullptr)
        if (const PropertySheet* global = GetGlobalProperties())
            env = global->GetTexEnv(textureID);
    return env != nullptr ? env->GetTexGen() : kTexGenNone;
}
// The grab textures of the frame: the shared one and one per texture name, as instance references.
struct GrabTextures
{
    // Grabbed for passes with no texture name; replaced on every such grab.
    PPtr<RenderTexture> shared;
    // Property ID paired with its texture, searched linearly; one entry per ID until cleared.
    std::vector<std::pair<int, PPtr<RenderTexture>>> named;
};

GrabTextures& GetGrabTextures()
{
    // Function-local static: a single set for the process, made on first use.
    static GrabTextures textures;
    return textures;
}

// The camera's pixel rectangle copied from the current target, sampled through eye-linear coordinates that the
// matrix maps from clip space.
void FillGrabTexture(RenderTexture& texture, const GrabPassCamera& camera)
{
    // The float camera rectangle is truncated to integers for the copy.
    texture.CopyFromSurfaces(static_cast<int>(camera.x), static_cast<int>(camera.y), static_cast<int>(camera.width),
                             static_cast<int>(camera.height));
    texture.SetTexelSizeYSign(true);
}

void BindGrabTexture(RenderTexture& texture, int propertyID, const GrabPassCamera& camera)
{
    // Filtering and the global binding happen even with no environment; only the matrix and
    // coordinate generation need one.
    texture.SetFilterMode(kTexFilterBilinear);
    texture.SetGlobalShaderProperty(propertyID);
    PropertySheet* global = GetGlobalProperties();
    TexEnv* env = global != nullptr ? global->GetTexEnv(propertyID) : nullptr;
    if (env == nullptr)
        return;
    GfxDevice* device = GfxDeviceInstance();
    const bool flipped = device != nullptr && device->IsRenderTargetFlipped();
    Matrix4x4f clipToTexture;
    // A scale of one half and an offset of one half on x and y take clip coordinates in -1..1 to
    // texture coordinates in 0..1; y's scale is negated unless the target is flipped.
    clipToTexture.m_Data[0] = 0.5F;
    clipToTexture.m_Data[5] = flipped ? 0.5F : -0.5F;
    clipToTexture.m_Data[12] = 0.5F;
    clipToTexture.m_Data[13] = 0.5F;
    Matrix4x4f matrix;
    // The texture mapping is applied after the camera projection: the product is clipToTexture
    // times projection.
    VFP_Matrix4x4Multiply(&clipToTexture, &camera.projection, &matrix);
    env->SetMatrix(matrix);
    env->SetTexGen(kTexGenEyeLinear);
}

// A temporary of the camera's size (the active render texture's while one is bound), HDR when the camera is.
RenderTexture* TakeGrabTexture(RenderBufferManager& pool, const GrabPassCamera& camera)
{
    const RenderTexture* active = RenderTexture::GetActive();
    // Adding 0.5 before truncation rounds to the nearest pixel: a camera 639.6 wide gives 640.
    const int width = active != nullptr ? active->GetWidth() : static_cast<int>(camera.width + 0.5F);
    const int height = active != nullptr ? active->GetHeight() : static_cast<int>(camera.height + 0.5F);
    const int format = camera.hdr ? RenderTexture::kFormatDefaultHDR : RenderTexture::kFormatDefault;
    return pool.GetTempBuffer(width, height, 2, format, false, false, RenderBufferManager::kReadWriteDefault);
}
} // namespace

void ReleaseGrabTextures()
{
    GrabTextures& textures = GetGrabTextures();
    // Without a pool nothing goes back to it, but the references are still cleared below.
    if (RenderBufferManager* pool = RenderBufferManagerInstance())
    {
        if (RenderTexture* shared = textures.shared)
            pool->ReleaseTempBuffer(shared);
        for (const auto& entry : textures.named)
            if (RenderTexture* texture = entry.second)
                pool->ReleaseTempBuffer(texture);
    }
    textures.shared = PPtr<RenderTexture>();
    textures.named.clear();
}

void ResetGrabTextures()
{
    GrabTextures& textures = GetGrabTextures();
    // Forgets the textures without returning them to the pool, unlike ReleaseGrabTextures.
    textures.shared = PPtr<RenderTexture>();
    textures.named.clear();
}

Pass::Pass(int kind)
    : m_Kind(kind)
{
}

Pass::~Pass()
{
    // Drops the one reference each kept program got in CreatePass.
    for (Program* program : m_State.programs)
        if (program != nullptr)
            program->Release();
    if (m_Combiners != nullptr)
        if (GfxDevice* device = GfxDeviceInstance())
            device->DeleteTextureCombiners(m_Combiners);
}

void Pass::Release()
{
    // At zero the pass is deleted under the same memory label it was made with.
    if (--m_RefCount == 0)
        VezudDelete(this, kMemRenderer);
}

Pass* Pass::CreatePass(const ParserPass& parsed, ShaderErrors& errors, std::vector<int>& usedIDs)
{
    Pass* pass = VEZUD_NEW(Pass, kMemRenderer)(kNormal);
    BuildShaderState(parsed.state, usedIDs, pass->m_State);
    const ParserBindChannels& bindings = parsed.state.channels;
    // Only targets with a mask bit and a non-negative source are bound; -1 is the unset value.
    for (int target = 0; target < kChannelTargetCount; ++target)
        if ((bindings.targetMask & (1u << target)) && bindings.sourceForTarget[target] >= 0)
            pass->m_Channels.Bind(static_cast<ShaderChannel>(bindings.sourceForTarget[target]),
                                  static_cast<VertexComponent>(target));
    pass->m_Tags = parsed.state.tags;
    pass->m_Name = parsed.state.name;

    for (int slot = 0; slot < ParserPass::kProgramSlotCount; ++slot)
    {
        if (parsed.programs[slot] == nullptr)
            continue;
        // CreateProgram hands back one reference; a kept program takes a second before the loop
        // drops the first, so the pass owns exactly one, while an unsupported program is only
        // flagged.
        Program* program = CreateProgram(*parsed.programs[slot], errors);
        if (program->IsSupported())
        {
            program->AddRef();
            pass->m_State.programs[slot] = program;
            program->MergeChannels(pass->m_Channels);
        }
        else
            pass->m_State.unsupportedProgram = 1;
        program->Release();
    }

    for (const ParserTextureStage& parsedStage : parsed.stages)
    {
        TextureBinding stage;
        stage.texEnvName = parsedStage.textureID;
        stage.matrixName = parsedStage.matrixID;
        stage.combColor = parsedStage.colorCombiner;
        stage.combAlpha = parsedStage.alphaCombiner;
        // A constant colour keeps its property ID and its current component values, and the ID
        // joins the used list.
        if (parsedStage.hasConstantColor)
        {
            const ShaderVector& color = parsedStage.constantColor;
            stage.hasConstantColor = true;
            stage.constantColorName = color.id;
            for (int i = 0; i < 4; ++i)
                stage.constantColor[i] = color.component[i].value;
            AddUsedPropertyID(usedIDs, color.id);
        }
        AddUsedPropertyID(usedIDs, parsedStage.matrixID);
        pass->m_Stages.push_back(stage);
    }
    return pass;
}

Pass* Pass::CreateGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = VEZUD_NEW(Pass, kMemRenderer)(kGrab);
    pass->m_Name = parsed.name;
    pass->m_Tags = parsed.tags;
    // An empty name leaves m_GrabTextureID as it was; ApplyGrab reads -1 as the shared grab
    // texture.
    if (!parsed.textureName.empty())
        pass->m_GrabTextureID = PropertyNameToID(parsed.textureName.c_str());
    return pass;
}

bool Pass::IsSupported(const PropertySheet* sheet)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Kind == kGrab)
        return RenderTexture::IsEnabled() && caps.npotRT > 0;
    // Without fixed function, both the vertex program (slot 1) and the fragment program (slot 2)
    // must be present.
    if (!caps.featureFlags[GraphicsCaps::kFeatureFixedFunction] &&
        !(m_State.programs[1] != nullptr && m_State.programs[2] != nullptr))
        return false;
    if (!m_State.IsSupported())
        return false;
    if (m_Combiners != nullptr)
        return true;
    GfxDevice* device = GfxDeviceInstance();
    if (device == nullptr)
        return false;
    // Combiners are made once here and cached; a null result makes the pass unsupported and leaves
    // the next call to try again.
    m_Combiners = device->CreateTextureCombiners(static_cast<int>(m_Stages.size()), m_Stages.data(), sheet);
    return m_Combiners != nullptr;
}

const ChannelAssigns* Pass::ApplyPass(const PropertySheet* sheet)
{
    if (m_Kind == kGrab)
    {
        // A grab binds no mesh channels, so the caller gets null.
        ApplyGrab();
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    m_State.ApplyFixedFunction(sheet);
    // Combiners are made here as well when IsSupported was not called first; if that fails, an
    // empty stage list is set.
    if (m_Combiners == nullptr)
        m_Combiners = device.CreateTextureCombiners(static_cast<int>(m_Stages.size()), m_Stages.data(), sheet);
    if (m_Combiners != nullptr)
        device.SetTextureStage(*m_Combiners, sheet);
    else
        device.SetTextureStage(TextureBindingList(), sheet);
    return &m_Channels;
}

void Pass::ApplyGrab()
{
    const GrabPassHooks* hooks = GetGrabPassHooks();
    GrabPassCamera camera;
    // Nothing is grabbed without a hook that reports a current camera.
    if (hooks == nullptr || hooks->currentCamera == nullptr || !hooks->currentCamera(camera))
        return;
    RenderBufferManager* pool = RenderBufferManagerInstance();
    if (pool == nullptr)
        return;
    GrabTextures& textures = GetGrabTextures();
    RenderTexture* texture = nullptr;
    if (m_GrabTextureID == -1)
    {
        // The shared texture is grabbed again on every call: the previous one returns to the pool
        // first, and a failed take leaves shared empty.
        if (RenderTexture* previous = textures.shared)
            pool->ReleaseTempBuffer(previous);
        texture = TakeGrabTexture(*pool, camera);
        textures.shared = texture;
        if (texture == nullptr)
            return;
        FillGrabTexture(*texture, camera);
    }
    else
    {
        // A named texture already grabbed is reused without a new copy, so later passes with that
        // name see the first grab's contents.
        for (const auto& entry : textures.named)
            if (entry.first == m_GrabTextureID && (texture = entry.second) != nullptr)
                break; // grabbed already this frame
        if (texture == nullptr)
        {
            texture = TakeGrabTexture(*pool, camera);
            if (texture == nullptr)
                return;
            textures.named.emplace_back(m_GrabTextureID, PPtr<RenderTexture>(texture));
            FillGrabTexture(*texture, camera);
        }
    }
    // Shared grabs bind to the _GrabTexture property, named ones to their own ID.
    BindGrabTexture(*texture, m_GrabTextureID != -1 ? m_GrabTextureID : PropertyNameToID("_GrabTexture"), camera);
}

int Pass::ComputeLightMode()
{
    // Without a LIGHTMODE tag, lighting on means Vertex and lighting off means Always.
    int lightMode = m_State.lighting ? kLightModeVertex : kLightModeAlways;
    const auto mode = m_Tags.find(GetShaderTagID("LIGHTMODE"));
    if (mode != m_Tags.end())
    {
        const std::string& name = GetShaderTagName(mode->second);
        // With a tag, an unknown name falls back to Always and is logged as an error.
        lightMode = kLightModeAlways;
        bool found = false;
        for (int i = 0; i < kLightModeCount && !found; ++i)
            if (StrICmp(name.c_str(), kLightModeNames[i]) == 0)
            {
                lightMode = i;
                found = true;
            }
        if (!found)
            LogStringWithLocation("Invalid lightMode: " + name, 0, "External/shaderlab/Library/pass", 437,
                                  LogMode::kError, 0, 0);
    }
    int softVegetation = 0;
    const auto options = m_Tags.find(GetShaderTagID("REQUIREOPTIONS"));
    if (options != m_Tags.end())
    {
        std::string upper = GetShaderTagName(options->second);
        for (char& c : upper)
            c = ToUpper(c);
        // The options tag is matched case-insensitively as a substring, so "SoftVegetation Foo"
        // sets the bit.
        softVegetation = upper.find("SOFTVEGETATION") != std::string::npos ? 1 : 0;
    }
    // The light mode goes in the upper 16 bits and the option in bit 0: FORWARDBASE (4) with soft
    // vegetation gives 0x40001.
    m_LightModeAndOptions = lightMode << 16 | softVegetation;
    return lightMode;
}

void Pass::ComputeChannels(ChannelAssigns& subShaderChannels, const PropertySheet* sheet)
{
    const int stageCount = static_cast<int>(m_Stages.size());
    // Only the first eight stages get texture coordinates, so ten stages give 8.
    const int texCoordStages = stageCount < 8 ? stageCount : 8;
    if (!m_Channels.IsEmpty())
    {
        // With explicit bindings and no vertex program, the catch-all texture coordinate target
        // expands to one target per stage whose coordinates are not generated. That target is then
        // removed, and the vertex position is bound.
        if (m_State.programs[1] == nullptr)
        {
            if (m_Channels.targetMask & (1u << kVertexCompTexCoord))
            {
                const ShaderChannel source = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
                for (int i = 0; i < texCoordStages; ++i)
                {
                    // A global texture (the halo falloff, say) counts as the material's own would; one not set
                    // yet when the shader loads (the flare texture) has no generated coordinates either.
                    if (StageTexGen(sheet, m_Stages[i].texEnvName) == kTexGenNone)
                        m_Channels.Bind(source, static_cast<VertexComponent>(kVertexCompTexCoord0 + i));
                }
            }
            m_Channels.Unbind(kVertexCompTexCoord);
            m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        }
        else
            m_Channels.Unbind(kVertexCompTexCoord);
    }
    else
    {
        // With no bindings, they come from the fixed-function state: position always, normal with
        // lighting, colour with colour material.
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        if (m_State.lighting)
            m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        if (m_State.colorMaterial != 0)
            m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        for (int i = 0; i < texCoordStages; ++i)
        {
            // Stages with no generation or eye-linear generation read mesh texture coordinate 0;
            // sphere and cube generation need the normal instead; other modes bind nothing.
            switch (StageTexGen(sheet, m_Stages[i].texEnvName))
            {
            case kTexGenNone:
            case kTexGenEyeLinear:
                m_Channels.Bind(kShaderChannelTexCoord0, static_cast<VertexComponent>(kVertexCompTexCoord0 + i));
                break;
            case kTexGenSphereMap:
            case kTexGenCubeReflect:
            case kTexGenCubeNormal:
                m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
                break;
            default:
                break;
            }
        }
    }
    // Every path ends by merging the pass's bindings into the caller's sub-shader set.
    subShaderChannels.MergeFrom(m_Channels);
}
} // namespace ShaderLab
