/*
 * Binds a curve key (path, class, attribute) to the member it animates and writes blended values
 * into it. Transform position, rotation and scale bind to the transform's own storage. Material
 * attributes bind to a packed property, component and material index. Script fields bind to a GC
 * handle plus an offset. Other classes go through a cached type tree by byte offset. The write
 * helpers later read the same BoundCurve fields that binding filled in.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "External/shaderlab/Library/PropertyNames.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Class IDs compared against CurveKey::classID and passed to QueryComponentDerived.
constexpr int kTransformClassID = 4;
constexpr int kMaterialClassID = 21;
constexpr int kRendererClassID = 25;
// The type-tree meta flag that lets a UInt8 field be animated as a bool.
constexpr UInt32 kCheckBoxMetaFlag = 0x100;

// The type trees of the classes bound so far, from the first object of each; scripts are never cached.
std::map<int, std::unique_ptr<TypeTree>>& TypeTreeCache()
{
    static std::map<int, std::unique_ptr<TypeTree>> cache;
    return cache;
}

// Parses "[index].property" or "property" with an optional ".suffix". For example "[1]._Color.g"
// gives material 1, property "_Color", colour component 1. A leading '[' with no dot fails.
bool BindMaterialAttribute(const std::string& attribute, BoundCurve& out)
{
    size_t start = 0;
    int materialIndex = 0;
    if (!attribute.empty() && attribute[0] == '[')
    {
        const size_t dot = attribute.find('.');
        if (dot == std::string::npos)
            return false;
        // atoi stops at ']', so "[12]..." yields 12.
        materialIndex = std::atoi(attribute.c_str() + 1);
        start = dot + 1;
    }
    const std::string property = attribute.substr(start);
    const size_t dot = property.find('.');
    const std::string name = property.substr(0, dot);
    int kind = kBoundMaterialFloat;
    int component = 0;
    if (dot != std::string::npos)
    {
        const std::string suffix = property.substr(dot + 1);
        const char first = suffix.empty() ? '\0' : suffix[0];
        // The final character of the whole attribute, not of the suffix, picks the x or y half of
        // a scale or offset.
        const char last = attribute.empty() ? '\0' : attribute.back();
        // Only the exact suffix "r" means red; any longer suffix starting with 'r' binds as the
        // matrix kind below.
        if (first == 'x' || suffix == "r")
            kind = kBoundMaterialColor, component = 0;
        else if (first == 'y' || first == 'g')
            kind = kBoundMaterialColor, component = 1;
        else if (first == 'z' || first == 'b')
            kind = kBoundMaterialColor, component = 2;
        else if (first == 'w' || first == 'a')
            kind = kBoundMaterialColor, component = 3;
        else if (first == 'r')
            kind = kBoundMaterialMatrix, component = 0;
        else if (first == 's')
            kind = kBoundMaterialScaleOffset, component = last == 'x' ? 0 : 1;
        else if (first == 'o')
            kind = kBoundMaterialScaleOffset, component = last == 'x' ? 2 : 3;
        else
            return false;
    }
    // Only plain property IDs fit the kind code's 20 bits; the device's tagged built-ins are no material's.
    const int propertyID = ShaderLab::PropertyNameToID(name.c_str());
    if (propertyID < 0 || propertyID > 0xFFFFF)
        return false;
    // Bits 0-3 hold the kind, 4-23 the property ID, and 28-31 the component. For example colour 7,
    // ID 5, component 1 gives 7 | 0x50 | 0x10000000.
    out.kind = kind | ((propertyID & 0xFFFFF) << 4) | (component << 28);
    // The material index is stored in the pointer field; BuildBoundCurves later swaps it for an
    // index into the animated-material list.
    out.target = reinterpret_cast<void*>(intptr_t(materialIndex));
    return true;
}

// Fails when no scripting hooks or field finder are installed, when the behaviour has no managed
// wrapper, or when the hook cannot find the field. The hook supplies the field's byte offset and
// its kind.
bool BindScriptField(Vezud::Component& behaviour, const std::string& attribute, BoundCurve& out)
{
    const AnimationScriptingHooks* hooks = GetAnimationScriptingHooks();
    if (hooks == nullptr || hooks->findScriptField == nullptr || behaviour.GetWrapperHandle() == 0)
        return false;
    int offset = 0;
    int kind = 0;
    if (!hooks->findScriptField(behaviour, attribute.c_str(), &offset, &kind))
        return false;
    out.kind = kind;
    // Only the offset is kept, because the object's address may change; BoundValueAddress adds it
    // to the handle's current target.
    out.target = reinterpret_cast<void*>(intptr_t(offset));
    out.scriptHandle = behaviour.GetWrapperHandle();
    return true;
}

// The tree is generated from the first object of a class to be bound and reused for every later
// object of that class, so offsets are assumed to be the same across instances.
bool BindGeneric(int classID, Object& object, const std::string& attribute, BoundCurve& out)
{
    std::map<int, std::unique_ptr<TypeTree>>& cache = TypeTreeCache();
    auto found = cache.find(classID);
    if (found == cache.end())
    {
        auto tree = std::make_unique<TypeTree>();
        GenerateTypeTree(object, *tree, kNoTransferInstructionFlags);
        found = cache.emplace(classID, std::move(tree)).first;
    }
    const TypeTree* node = found->second->FindChildByPath(attribute.c_str());
    // Fields with no known byte offset cannot be written directly and are rejected.
    if (node == nullptr || node->m_ByteOffset < 0)
        return false;
    if (node->m_Type == "float")
        out.kind = kBoundFloat;
    else if (node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & kCheckBoxMetaFlag) != 0))
        out.kind = kBoundBool;
    else
        return false;
    // A raw address inside this object, valid only as long as the object lives. RebuildBindings
    // observes each bound object's destruction for that reason.
    out.target = reinterpret_cast<char*>(&object) + node->m_ByteOffset;
    return true;
}
} // namespace

// Each step shifts the hash left by 4 and adds the byte, then folds the top nibble back into bits
// 4-7 and clears it. For example "ab" gives 97 and then 97*16+98 = 1650.
UInt32 CurveKeyHash(const std::string& text)
{
    UInt32 h = 0;
    for (char c : text)
    {
        // The char is widened as a signed value, so bytes above 127 subtract rather than add.
        const UInt32 t = h * 16 + UInt32(SInt32(static_cast<signed char>(c)));
        const UInt32 g = t & 0xF0000000U;
        h = (t ^ g) ^ (g >> 24);
    }
    return h;
}

UInt32 ComputeCurveKeyHash(const std::string& path, const std::string& attribute, int classID)
{
    const UInt32 hash = CurveKeyHash(path) ^ CurveKeyHash(attribute) ^ UInt32(classID);
    // 0 and 1 are remapped to 2. A stored hash of 0 can therefore always mean "not computed yet"
    // in the clip records.
    return hash <= 1 ? 2 : hash;
}

// scriptHandle is cleared first, so only BindScriptField leaves a handle and BoundValueAddress
// treats every other kind as a direct address.
bool BindCurve(int classID, Object& object, const std::string& attribute, BoundCurve& out)
{
    out.scriptHandle = 0;
    if (classID == kTransformClassID)
    {
        Transform& transform = static_cast<Transform&>(object);
        if (attribute == "m_LocalPosition")
        {
            out.kind = kBoundPosition;
            // The binding points straight at the transform's storage, so blending writes bypass
            // the setters. The blend then calls RecalculateLocalScaleKind and SendTransformChanged
            // itself.
            out.target = const_cast<Vector3f*>(&transform.GetLocalPosition());
            return true;
        }
        if (attribute == "m_LocalScale")
        {
            out.kind = kBoundScale;
            out.target = const_cast<Vector3f*>(&transform.GetLocalScale());
            return true;
        }
        if (attribute == "m_LocalRotation")
        {
            out.kind = kBoundRotation;
            out.target = const_cast<Quaternionf*>(&transform.GetLocalRotation());
            return true;
        }
    }
    if (classID == kMaterialClassID)
        return BindMaterialAttribute(attribute, out);
    if (classID == kMonoBehaviourClassID)
        return BindScriptField(static_cast<Vezud::Component&>(object), attribute, out);
    return BindGeneric(classID, object, attribute, out);
}

bool BindCurveKey(const CurveKey& key, Transform& root, BoundCurve& out)
{
    // An empty path binds to the root itself; otherwise the path is looked up below the root.
    Transform* transform = key.path.empty() ? &root : root.Find(key.path.c_str());
    if (transform == nullptr)
        return false;
    Vezud::GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Object* component = nullptr;
    if (key.classID == kTransformClassID)
        component = transform;
    else if (key.classID == kMaterialClassID)
        component = gameObject->QueryComponentDerived(kRendererClassID);
    else if (key.classID == kMonoBehaviourClassID)
    {
        const AnimationScriptingHooks* hooks = GetAnimationScriptingHooks();
        // A script curve with no script ID, or with no matching hook, binds nothing.
        if (key.script == 0 || hooks == nullptr || hooks->behaviourIsOfScript == nullptr)
            return false;
        // The first behaviour whose script matches is used; later behaviours of the same script
        // are never animated.
        for (int i = 0; i < gameObject->GetComponentCount() && component == nullptr; ++i)
            if (gameObject->GetComponentClassIDAtIndex(i) == kMonoBehaviourClassID)
                if (Vezud::Component* behaviour = gameObject->GetComponentPtrAtIndex(i))
                    if (hooks->behaviourIsOfScript(*behaviour, key.script))
                        component = behaviour;
    }
    else
        component = gameObject->QueryComponentDerived(key.classID);
    if (component == nullptr)
        return false;
    if (!BindCurve(key.classID, *component, key.attribute, out))
        return false;
    // Recorded only on success, because destruction observers and per-object notifications are
    // keyed by this pointer.
    out.targetObject = component;
    return true;
}

void* BoundValueAddress(const BoundCurve& curve)
{
    if (curve.scriptHandle == 0)
        return curve.target;
    char* object = static_cast<char*>(ScriptingGCHandleGetTarget(curve.scriptHandle));
    // Null when the GC handle no longer has a target; WriteBoundValue then skips the write.
    return object != nullptr ? object + reinterpret_cast<intptr_t>(curve.target) : nullptr;
}

void WriteBoundValue(const BoundCurve& curve, float value)
{
    void* address = BoundValueAddress(curve);
    if (address == nullptr)
        return;
    if (curve.Kind() == kBoundFloat)
        *static_cast<float*>(address) = value;
    else if (curve.Kind() == kBoundBool)
        *static_cast<UInt8*>(address) = (value > 0.001F || value < -0.001F) ? 1 : 0;
}

void WriteMaterialValue(const BoundCurve& curve, Renderer& renderer, int materialIndex, float value)
{
    // A null material, which the header ties to an index past the renderer's count, skips the
    // write.
    Vezud::Material* material = renderer.GetInstantiatedMaterial(materialIndex);
    if (material == nullptr)
        return;
    const int property = curve.MaterialProperty();
    switch (curve.Kind())
    {
    case kBoundMaterialFloat:
        material->SetFloat(property, value);
        break;
    case kBoundMaterialColor:
        material->SetColorComponent(property, curve.MaterialComponent(), value);
        break;
    case kBoundMaterialMatrix:
        // A texture's single matrix parameter: the rotation its environment rebuilds the matrix from.
        material->SetTextureRotation(property, value);
        break;
    case kBoundMaterialScaleOffset:
        material->SetTextureScaleOffsetComponent(property, curve.MaterialComponent(), value);
        break;
    default:
        break;
    }
}

// Later bindings regenerate each class's tree from their first object again.
void ClearBindingTypeTreeCache()
{
    TypeTreeCache().clear();
}
