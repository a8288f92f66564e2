#pragma once

class RenderTexture;

// A camera's post-processing chain: the after-opaque and the after-everything filters and the temporary
// textures the chain runs through. The filter lists stay empty until script image effects register here, so
// every stage passes the picture through untouched. Main thread.
class ImageFilters
{
public:
    bool HasAfterOpaqueFilters() const { return false; }
    bool HasAfterEverythingFilters() const { return false; }
    bool HasAnyFilter() const { return HasAfterOpaqueFilters() || HasAfterEverythingFilters(); }

    // The temporary textures the camera renders into when a filter runs; none while the lists are empty.
    void Prepare(bool force, bool hdr);
    RenderTexture* GetFirstTexture() const { return m_FirstTexture; }
    RenderTexture* GetTargetAfterOpaque(bool opaqueStageUsed, bool keep) const;
    // Runs one stage into destination.
    void DoRender(RenderTexture* destination, bool opaqueStageUsed, bool afterOpaqueStage, bool keep, bool hdr);

private:
    RenderTexture* m_FirstTexture = nullptr;
    RenderTexture* m_SecondTexture = nullptr;
};
