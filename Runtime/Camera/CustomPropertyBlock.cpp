/*
 * Keeps one renderer's property overrides as records into a shared float buffer, and copies those
 * a subshader uses onto a material's property sheet.
 */
#include "Runtime/Camera/CustomPropertyBlock.h"

#include <algorithm>

#include "External/shaderlab/Library/PropertySheet.h"

void CustomPropertyBlock::Add(int nameID, int type, const float* values, int count)
{
    // The offset is the buffer's size before the values go in: after a float (offset 0) and a
    // colour (offsets 1 to 4), a matrix starts at 5.
    m_Properties.push_back(Property{nameID, type, int(m_Values.size())});
    m_Values.insert(m_Values.end(), values, values + count);
}

void CustomPropertyBlock::AddFloat(int nameID, float value)
{
    Add(nameID, kFloat, &value, 1);
}

void CustomPropertyBlock::AddColor(int nameID, const ColorRGBAf& value)
{
    const float values[4] = {value.r, value.g, value.b, value.a};
    Add(nameID, kColor, values, 4);
}

void CustomPropertyBlock::AddMatrix(int nameID, const Matrix4x4f& value)
{
    Add(nameID, kMatrix, value.GetPtr(), 16);
}

void CustomPropertyBlock::Clear()
{
    m_Properties.clear();
    m_Values.clear();
}

int CustomPropertyBlock::ApplyTo(ShaderLab::PropertySheet& properties, const int* usedNameIDs, int usedCount) const
{
    int applied = 0;
    for (const Property& property : m_Properties)
    {
        // A linear search of the used IDs; with none, as with a null list and a count of 0, every
        // property is skipped.
        if (std::find(usedNameIDs, usedNameIDs + usedCount, property.nameID) == usedNameIDs + usedCount)
            continue;
        const float* values = GetValues(property);
        switch (property.type)
        {
        case kFloat:
            properties.SetFloat(property.nameID, values[0]);
            break;
        case kColor:
            properties.SetVector(property.nameID, Vector4f(values[0], values[1], values[2], values[3]));
            break;
        case kMatrix:
        {
            Matrix4x4f matrix;
            std::copy(values, values + 16, matrix.GetPtr());
            properties.SetMatrix(property.nameID, matrix);
            break;
        }
        // A type other than the three is skipped and not counted.
        default:
            continue;
        }
        ++applied;
    }
    return applied;
}
