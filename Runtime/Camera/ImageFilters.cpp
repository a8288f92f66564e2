#include "Runtime/Camera/ImageFilters.h"

void ImageFilters::Prepare(bool force, bool)
{
    // No filter list holds a filter yet, and nothing forces the temporaries here.
    (void)force;
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool opaqueStageUsed, bool keep) const
{
    if (!HasAfterOpaqueFilters() || (!HasAfterEverythingFilters() && !opaqueStageUsed) || (keep && !opaqueStageUsed))
        return m_FirstTexture;
    return m_SecondTexture;
}

void ImageFilters::DoRender(RenderTexture*, bool, bool, bool, bool) {}
