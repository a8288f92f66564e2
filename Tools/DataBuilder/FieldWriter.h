#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "Runtime/Serialize/TransferFunctions/CacheWrap.h"
#include "Runtime/Utilities/Types.h"

class TypeTree;

typedef std::map<std::string, SInt32> NameTable;

// One description and the file it becomes.
struct SourceFile
{
    std::string descriptionPath;
    std::string outputPath;
    std::string fileName;      // the built file's name, as other files' references name it
    std::string contentFolder; // text files named by fields are found here
    YAML::Node root;
    NameTable names;
    SInt32 fileIndex = -1;
};

// The file a description names under its content folder; false with the reason for a path that leads outside.
bool ContentFilePath(const SourceFile& file, const std::string& relative, std::filesystem::path& path,
                     std::string& reason);

// Where references by name lead: the names of every file being built.
struct NameScope
{
    const SourceFile* file;
    const std::map<std::string, const SourceFile*>* files;
};

// Fills an object's binary form from its default bytes and the description's fields, following the
// class's type tree; references by name are written as instance IDs for the write transfer to convert.
class FieldWriter
{
public:
    FieldWriter(const NameScope& scope, std::string& error);

    bool Write(const TypeTree& root, const UInt8* defaults, size_t size, const YAML::Node& fields,
               SerializeBuffer& out);

    // The instance ID a reference names; type is the reference's type name ("PPtr<MonoScript>").
    bool Resolve(const YAML::Node& value, const std::string& type, const std::string& field, SInt32& instanceID);

private:
    bool Fail(const YAML::Node& node, const std::string& field, const std::string& message);
    void Take(void* destination, size_t size, bool haveInput);
    void Put(const void* data, size_t size, bool write);
    void AlignBoth(bool haveInput, bool write);
    template <class T> bool Scalar(const YAML::Node& value, const std::string& field, T& result);
    bool Leaf(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write, const std::string& field);

    // The class a reference's type names, -1 when it names none that is registered.
    static int ReferencedClassID(const std::string& type);
    bool PPtrField(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write, const std::string& field);

    // A byte array described as an occlusion block: objects and gates (index, min, max), cells (min, max, the
    // visible object numbers and, per gate, the numbers it hides while closed).
    bool OcclusionBlock(const YAML::Node& value, const std::string& field, std::vector<uint8_t>& block);
    bool Box(const YAML::Node& value, const std::string& field, float* boxMin, float* boxMax);
    bool IndexList(const YAML::Node& value, const std::string& field, std::vector<int>& out);

    // A text field's value: the text itself, or { file: path } for a text file under the content folder.
    bool Text(const YAML::Node& value, const std::string& field, std::string& text);
    // elementClass: the class script elements ("Generic Mono") belong to, for messages.
    bool ArrayField(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write, const std::string& field,
                    const std::string& elementClass = std::string());
    bool Emit(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write, const std::string& field);

    std::string m_File;
    const NameScope& m_Scope;
    std::string& m_Error;
    const UInt8* m_In = nullptr;
    size_t m_InSize = 0;
    size_t m_InPos = 0;
    SerializeBuffer* m_Out = nullptr;
};
