#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// Lower-cases ASCII "A" to "Z" only; every other byte is kept.
std::string ToResourceKey(const std::string& name);

struct ResourceManager_Dependency
{
    DECLARE_SERIALIZE_TYPE(ResourceManager_Dependency)
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

// The assets the game keeps in its resources, by lower-cased path, and what each of them needs loaded.
class ResourceManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager, 147, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef std::vector<ResourceManager_Dependency> Dependencies;

    ResourceManager(MemoryLabel label, ObjectCreationMode mode);
    bool SkipsReferenceScan() const override { return true; }

    Range GetPathRange(const std::string& path) const;
    // Loads the dependency closure of the object; cycles end at objects already visited.
    void PreloadDependencies(SInt32 instanceID);

    Container& GetContainer() { return m_Container; }
    // Sorted by the object's instance ID.
    Dependencies& GetDependentAssets() { return m_DependentAssets; }
    void SortDependentAssets();

private:
    Dependencies m_DependentAssets;
    Container m_Container;
};

// The null manager when none is installed.
ResourceManager* GetResourceManagerPtr();

// The engine's own resources in its default resources file, by class and name.
class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        int classID;
        SInt32 localFileID;
        SInt32 instanceID;
    };

    void Initialize();
    bool IsInitialized() const { return m_Initialized; }
    // Null before Initialize and for names the table does not hold; an entry that cannot be read, or reads
    // as another class, is reported.
    Object* GetResource(int classID, const std::string& name);
    const std::string& GetPath() const { return m_Path; }
    const std::vector<Resource>& GetResources() const { return m_Resources; }

private:
    void Add(const char* className, SInt32 localFileID, const char* name);

    std::string m_Path;
    bool m_Initialized = false;
    std::vector<Resource> m_Resources;
};

BuiltinResourceManager& BuiltinResourceManagerInstance();
// Graphics start-up: the table of the built-in resources, at their path IDs in the default resources file.
void InitializeBuiltinResources();

template <class T> T* GetBuiltinResource(const std::string& name)
{
    return static_cast<T*>(BuiltinResourceManagerInstance().GetResource(T::GetClassIDStatic(), name));
}
