#pragma once

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoIncludes.h"

// A script asset: names one managed class of a script assembly. The scripting manager's registry looks
// scripts up by these names; reading them from data and building the method cache come with script classes.
class MonoScript : public Object
{
    DECLARE_OBJECT_CLASS(MonoScript, Object, 115, false)
public:
    MonoScript(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }

    const std::string& GetScriptClassName() const { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    MonoClass* GetClass() const { return m_Class; }

    void Init(const std::string& className, const std::string& nameSpace, const std::string& assemblyName,
              MonoClass* klass)
    {
        m_ClassName = className;
        m_Namespace = nameSpace;
        m_AssemblyName = assemblyName;
        m_Class = klass;
    }

private:
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    MonoClass* m_Class = nullptr;
};
