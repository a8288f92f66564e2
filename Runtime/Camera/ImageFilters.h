#pragma once

#include <vector>

#include "Runtime/Math/Vector2.h"

class RenderTexture;
class Texture;
namespace Vezud
{
class Component;
class Material;
} // namespace Vezud

// One post-processing step: a script component's image method, called with a source and a destination.
struct ImageFilter
{
    typedef void (*RenderFunction)(Vezud::Component* behaviour, RenderTexture* source, RenderTexture* destination);

    Vezud::Component* behaviour = nullptr;
    RenderFunction render = nullptr;
    bool transformsToLDR = false; // the method's output is low dynamic range
    bool afterOpaque = false;     // runs right after the opaque queues
};

// A camera's post-processing chain: the after-opaque and the after-everything filters, ordered by their
// behaviours' places on the game object, and the two temporary textures the chain runs through. Main thread.
class ImageFilters
{
public:
    ~ImageFilters();

    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaque; }
    const std::vector<ImageFilter>& GetAfterEverythingFilters() const { return m_AfterEverything; }
    bool HasAfterOpaqueFilters() const { return !m_AfterOpaque.empty(); }
    bool HasAfterEverythingFilters() const { return !m_AfterEverything.empty(); }
    bool HasAnyFilter() const { return HasAfterOpaqueFilters() || HasAfterEverythingFilters(); }

    // Takes the temporary textures the camera renders into when a filter runs (or force is set). Without
    // render textures or non-power-of-two ones it logs once per process and takes none.
    void Prepare(bool force, bool hdr);
    RenderTexture* GetFirstTexture() const { return m_FirstTexture; }
    RenderTexture* GetLastTarget() const { return m_LastTarget; }
    RenderTexture* GetTargetAfterOpaque(bool opaqueStageUsed, bool keep) const;
    // Runs one stage into destination; the after-everything stage returns both textures to the pool.
    void DoRender(RenderTexture* destination, bool opaqueStageUsed, bool afterOpaqueStage, bool keep, bool hdr);

    // Makes a texture the target of a blit; inside a filter call, the call's own destination of the source's
    // size keeps the source's depth buffer bound.
    static void SetBlitTarget(RenderTexture* texture, int flags = 0);
    // Draws the source through every pass of the material (pass -1) or one pass into the destination.
    static void Blit(Texture* source, RenderTexture* destination, Vezud::Material* material, int pass, bool setTarget);
    static void BlitCopy(Texture* source, RenderTexture* destination);
    // Every pass once, texture unit k shifted by offsets[k] texels of the source.
    static void BlitMultiTap(Texture* source, RenderTexture* destination, Vezud::Material* material,
                             const Vector2f* offsets, int offsetCount);
    // Whether filters can run on this device: render textures and non-power-of-two ones.
    static bool CanUseFilters();
    // Forgets the copy material and the once-only message (tests).
    static void CleanupClass();

private:
    void ReleaseTemporary(RenderTexture*& slot);

    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_AfterEverything;
    RenderTexture* m_FirstTexture = nullptr;
    RenderTexture* m_SecondTexture = nullptr;
    RenderTexture* m_LastTarget = nullptr;
};
