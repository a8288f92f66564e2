#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// The abstract base of everything that draws: for now only its material slots.
class Renderer : public Vezud::Component
{
    DECLARE_OBJECT_CLASS(Renderer, Vezud::Component, 25, true)
    DECLARE_OBJECT_SERIALIZE()
public:
    Renderer(MemoryLabel label, ObjectCreationMode mode);

    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    PPtr<Object> GetMaterial(int index) const;
    // Grows the slot list when the index lies beyond it.
    void SetMaterial(PPtr<Object> material, int index);

private:
    std::vector<PPtr<Object>, STLAllocator<PPtr<Object>, kMemRenderer>> m_Materials;
};
