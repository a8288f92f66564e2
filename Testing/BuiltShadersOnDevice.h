#pragma once

#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Testing/SceneOnHeadlessGL.h"

// The built data (VEZUD_BUILD_DATA, the including test's folder) with the engine started on a headless device: the
// main data's script mapper finds the built-in shaders by name.
class BuiltShadersOnDevice : public SceneOnHeadlessGL
{
protected:
    explicit BuiltShadersOnDevice(int width = kSize, int height = kSize)
        : SceneOnHeadlessGL(width, height)
    {
    }
    PathNamePersistentManager m_Manager;
    PersistentManager* m_Previous = nullptr;

    void SetUp() override
    {
        m_Previous = PersistentManagerInstance();
        SetPersistentManagerInstance(&m_Manager);
        m_Manager.SetPathRemap(kBuiltinResourcesPath, VEZUD_BUILD_DATA "/vezud default resources");
        SceneOnHeadlessGL::SetUp();
        if (device == nullptr)
            return;
        auto* built = Load<ScriptMapper>(VEZUD_BUILD_DATA "/mainData", 5);
        ASSERT_NE(built, nullptr);
        ManagerContext::Instance().SetManager(ManagerContext::kScriptMapper, built);
    }
    void TearDown() override
    {
        SceneOnHeadlessGL::TearDown();
        SetPersistentManagerInstance(m_Previous);
    }
    template <class T> T* Load(const std::string& file, SInt32 pathID)
    {
        return dynamic_cast<T*>(m_Manager.LoadObject(m_Manager.InstanceIDForPathAndPathID(file, pathID)));
    }
};
