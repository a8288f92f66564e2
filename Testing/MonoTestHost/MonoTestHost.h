#pragma once

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoIncludes.h"

// What the Mono test host set up before the tests run.
namespace MonoTestHost
{
// Everything printed while the runtime started and the assemblies loaded.
const std::string& StartupText();
const std::string& DataFolder();
// The image of the test script assembly.
MonoImage* TestImage();
MonoClass* TestClass(const char* name);
// A static method of a test class by name; the test fails when it is missing.
MonoMethod* TestMethod(const char* className, const char* methodName);
// Runs a static test method; a managed exception fails the test.
MonoObject* CallTestMethod(const char* className, const char* methodName, void** arguments = nullptr);
std::string CallTestMethodForString(const char* className, const char* methodName, void** arguments = nullptr);

// Native classes the tests produce: "Texture" (27, managed VezudEngine.Texture) and "Texture2D"
// (28, managed VezudEngine.Texture2D).
class ProbeObject : public Object
{
public:
    ProbeObject(MemoryLabel label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }
    int GetClassID() const override { return m_ClassID; }
    int m_ClassID = 0;
};
constexpr int kTextureClassID = 27;
constexpr int kTexture2DClassID = 28;
// A Texture probe, or the engine's Texture2D.
Object* ProduceProbe(int classID);
} // namespace MonoTestHost
