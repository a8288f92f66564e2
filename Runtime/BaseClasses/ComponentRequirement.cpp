/*
 * Builds a process-wide table on the first query, from a fixed list of component-class names. The
 * table records which classes each class requires on the same game object and which classes may
 * occur more than once. Names the class registry does not know are skipped, so the table reflects
 * the registry as it stands when the table is built. ClearComponentRequirementTable drops the
 * table, so the next query rebuilds it.
 */
#include "Runtime/BaseClasses/ComponentRequirement.h"

#include <algorithm>
#include <map>

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
struct RequirementTable
{
    // Keyed by class ID. The lower_bound insertion in AddComponentRequirement keeps each list
    // sorted and free of duplicates.
    std::map<int, RequiredComponents> required;
    std::map<int, bool> allowsMultiple;
    bool built = false;
};

RequirementTable& Table()
{
    static RequirementTable s_Table;
    return s_Table;
}

void AddComponentRequirement(const char* componentName, const char* requiredName)
{
    const int componentID = ClassNameToID(componentName);
    const int requiredID = ClassNameToID(requiredName);
    // If either name is missing from the registry, the whole row is dropped without a message.
    if (componentID == -1 || requiredID == -1)
        return;
    std::vector<int> classes;
    // A requirement applies to every class derived from the named one; for example, each
    // registered Collider subclass also requires Transform. The named class itself is added if the
    // search did not return it.
    FindDerivedClasses(componentID, classes, false);
    if (std::find(classes.begin(), classes.end(), componentID) == classes.end())
        classes.push_back(componentID);
    for (int classID : classes)
    {
        RequiredComponents& list = Table().required[classID];
        RequiredComponents::iterator at = std::lower_bound(list.begin(), list.end(), requiredID);
        if (at == list.end() || *at != requiredID)
            list.insert(at, requiredID);
    }
}

void AllowMultiple(const char* name)
{
    const int classID = ClassNameToID(name);
    if (classID != -1)
        Table().allowsMultiple[classID] = true;
}

void InitComponentRequirementTable()
{
    RequirementTable& table = Table();
    // Set before the rows are added, so a query reached while filling does not start a second
    // build.
    table.built = true;
    // Clearing makes a repeated call start from scratch instead of merging rows into the old
    // table.
    table.required.clear();
    table.allowsMultiple.clear();

    static const char* const kRows[][2] = {
        {"Renderer", "Transform"},
        {"MeshFilter", "Transform"},
        {"ParticleAnimator", "Transform"},
        {"EllipsoidParticleEmitter", "Transform"},
        {"WorldParticleCollider", "Transform"},
        {"ParticleSystem", "Transform"},
        {"ParticleSystemRenderer", "Transform"},
        {"Camera", "Transform"},
        {"Light", "Transform"},
        {"Rigidbody", "Transform"},
        {"GUIElement", "Transform"},
        {"AudioSource", "Transform"},
        {"AudioListener", "Transform"},
        {"AudioReverbZone", "Transform"},
        {"AudioLowPassFilter", "AudioBehaviour"},
        {"AudioEchoFilter", "AudioBehaviour"},
        {"AudioDistortionFilter", "AudioBehaviour"},
        {"AudioReverbFilter", "AudioBehaviour"},
        {"AudioHighPassFilter", "AudioBehaviour"},
        {"AudioChorusFilter", "AudioBehaviour"},
        {"TextMesh", "Transform"},
        {"Collider", "Transform"},
        {"Joint", "Rigidbody"},
        {"ConstantForce", "Rigidbody"},
        {"FlareLayer", "Camera"},
        {"GUILayer", "Camera"},
        {"Halo", "Transform"},
        {"Cloth", "Transform"},
        {"ClothRenderer", "InteractiveCloth"},
        {"SkinnedCloth", "SkinnedMeshRenderer"},
    };
    for (const auto& row : kRows)
        AddComponentRequirement(row[0], row[1]);

    static const char* const kMultiple[] = {"HingeJoint",  "FixedJoint", "CharacterJoint", "ConfigurableJoint",
                                            "AudioSource", "Skybox",     "MonoBehaviour",  "NetworkView"};
    for (const char* name : kMultiple)
        AllowMultiple(name);
}

void BuildIfNeeded()
{
    if (!Table().built)
        InitComponentRequirementTable();
}
} // namespace

const RequiredComponents& FindRequiredComponents(int classID)
{
    BuildIfNeeded();
    static const RequiredComponents s_None;
    const auto& required = Table().required;
    const auto found = required.find(classID);
    // The reference points into the map or at a static empty list. It stays valid only until
    // ClearComponentRequirementTable or a rebuild clears the map.
    return found != required.end() ? found->second : s_None;
}

bool AllowsMultipleComponents(int classID)
{
    BuildIfNeeded();
    const auto& allowsMultiple = Table().allowsMultiple;
    const auto found = allowsMultiple.find(classID);
    // Classes never marked give false.
    return found != allowsMultiple.end() && found->second;
}

void ClearComponentRequirementTable()
{
    RequirementTable& table = Table();
    table.required.clear();
    table.allowsMultiple.clear();
    table.built = false;
}
