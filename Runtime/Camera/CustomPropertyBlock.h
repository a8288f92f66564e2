#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

namespace ShaderLab
{
class PropertySheet;
}

// Property values one renderer draws with in place of its materials' own: records of name ID, type and offset
// into one float buffer.
class CustomPropertyBlock
{
public:
    enum PropertyType
    {
        kFloat = 257,
        kColor = 1025,
        kMatrix = 1028,
    };
    struct Property
    {
        int nameID;
        int type;
        int offset; // in floats
    };

    void AddFloat(int nameID, float value);
    void AddColor(int nameID, const ColorRGBAf& value);
    void AddMatrix(int nameID, const Matrix4x4f& value);
    void Clear();

    int GetPropertyCount() const { return int(m_Properties.size()); }
    const Property& GetProperty(int index) const { return m_Properties[size_t(index)]; }
    const float* GetValues(const Property& property) const { return m_Values.data() + property.offset; }

    // Sets every property whose name ID is among the used ones on a material's properties, in the block's order
    // (a colour as a vector); answers how many were set.
    int ApplyTo(ShaderLab::PropertySheet& properties, const int* usedNameIDs, int usedCount) const;

private:
    void Add(int nameID, int type, const float* values, int count);

    std::vector<Property, STLAllocator<Property, kMemRenderer>> m_Properties;
    std::vector<float, STLAllocator<float, kMemRenderer>> m_Values;
};
