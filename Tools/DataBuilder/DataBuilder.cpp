#include "Tools/DataBuilder/DataBuilder.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kEngineVersion = "3.5.2f2";
const UInt32 kTargetPlatform = 9;
const UInt32 kFileVersion = 9;

// Maps the objects being built to (file, path ID) for the write transfer, and collects the files that
// references lead out to.
class BuilderPersistentManager : public PathNamePersistentManager
{
public:
    SInt32 currentFile = -1;
    std::vector<SInt32> externals; // file indices, in order of first mention

    void InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier) override
    {
        identifier = LocalSerializedObjectIdentifier();
        SInt32 fileIndex = 0;
        SInt32 pathID = 0;
        if (instanceID == 0 || !InstanceIDToFileIndexAndPathID(instanceID, &fileIndex, &pathID))
            return;
        identifier.localIdentifierInFile = pathID;
        if (fileIndex == currentFile)
            return;
        std::vector<SInt32>::iterator found = std::find(externals.begin(), externals.end(), fileIndex);
        if (found == externals.end())
            found = externals.insert(externals.end(), fileIndex);
        identifier.localSerializedFileIndex = SInt32(found - externals.begin()) + 1;
    }
};

struct BuiltObject
{
    SInt32 pathID = 0;
    SInt32 instanceID = 0;
    Object* object = nullptr;
    YAML::Node description;
};

// Fills an object's binary form from its default bytes and the description's fields, following the
// class's type tree.
class FieldWriter
{
public:
    FieldWriter(const std::string& file, const std::map<std::string, SInt32>& names, std::string& error)
        : m_File(file)
        , m_Names(names)
        , m_Error(error)
    {
    }

    bool Write(const TypeTree& root, const UInt8* defaults, size_t size, const YAML::Node& fields, SerializeBuffer& out)
    {
        m_In = defaults;
        m_InSize = size;
        m_InPos = 0;
        m_Out = &out;
        out.clear();
        return Emit(root, fields, true, true, root.m_Type);
    }

private:
    bool Fail(const YAML::Node& node, const std::string& field, const std::string& message)
    {
        int line = node.IsDefined() ? node.Mark().line + 1 : 0;
        m_Error = Format("%s:%d: field '%s': %s", m_File.c_str(), line, field.c_str(), message.c_str());
        return false;
    }

    void Take(void* destination, size_t size, bool haveInput)
    {
        if (size == 0)
            return;
        if (haveInput && m_InPos + size <= m_InSize)
        {
            std::memcpy(destination, m_In + m_InPos, size);
            m_InPos += size;
        }
        else
            std::memset(destination, 0, size);
    }
    void Put(const void* data, size_t size, bool write)
    {
        if (write && size > 0)
            m_Out->insert(m_Out->end(), static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
    }
    void AlignBoth(bool haveInput, bool write)
    {
        if (haveInput)
            m_InPos = (m_InPos + 3) & ~size_t(3);
        if (write)
            while (m_Out->size() % 4 != 0)
                m_Out->push_back(0);
    }

    template <class T> bool Scalar(const YAML::Node& value, const std::string& field, T& result)
    {
        if (!value.IsScalar())
            return Fail(value, field, "a single value is expected");
        try
        {
            result = value.as<T>();
        }
        catch (const YAML::Exception&)
        {
            return Fail(value, field, "the value has the wrong type");
        }
        return true;
    }

    bool Leaf(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write, const std::string& field)
    {
        UInt8 bytes[8] = {};
        size_t size = node.m_ByteSize > 0 && node.m_ByteSize <= 8 ? size_t(node.m_ByteSize) : 0;
        Take(bytes, size, haveInput);
        if (value.IsDefined() && !value.IsNull())
        {
            const std::string& type = node.m_Type;
            if (type == "float")
            {
                float f = 0;
                if (!Scalar(value, field, f))
                    return false;
                std::memcpy(bytes, &f, 4);
            }
            else if (type == "double")
            {
                double d = 0;
                if (!Scalar(value, field, d))
                    return false;
                std::memcpy(bytes, &d, 8);
            }
            else if (type == "bool")
            {
                bool b = false;
                if (!Scalar(value, field, b))
                    return false;
                bytes[0] = b ? 1 : 0;
            }
            else if (type == "char")
            {
                std::string s;
                if (!Scalar(value, field, s) || s.size() != 1)
                    return Fail(value, field, "one character is expected");
                bytes[0] = UInt8(s[0]);
            }
            else if (size == 8)
            {
                SInt64 i = 0;
                if (!Scalar(value, field, i))
                    return false;
                std::memcpy(bytes, &i, 8);
            }
            else if (size > 0)
            {
                SInt64 i = 0;
                if (!Scalar(value, field, i))
                    return false;
                bool isUnsigned = type.rfind("UInt", 0) == 0 || type.rfind("unsigned", 0) == 0;
                SInt64 low = isUnsigned ? 0 : -(SInt64(1) << (size * 8 - 1));
                SInt64 high = isUnsigned ? (SInt64(1) << (size * 8)) - 1 : (SInt64(1) << (size * 8 - 1)) - 1;
                if (i < low || i > high)
                    return Fail(value, field, "the value is out of range");
                std::memcpy(bytes, &i, size); // little-endian host
            }
            else
                return Fail(value, field, "this field cannot be described");
        }
        Put(bytes, size, write);
        return true;
    }

    bool PPtrField(const YAML::Node& value, bool haveInput, bool write, const std::string& field)
    {
        SInt32 pair[2];
        Take(pair, sizeof(pair), haveInput);
        if (value.IsDefined())
        {
            pair[0] = 0;
            pair[1] = 0;
            if (!value.IsNull())
            {
                if (!value.IsMap() || !value["ref"] || !value["ref"].IsScalar())
                    return Fail(value, field, "a reference is written as { ref: name }");
                std::string name = value["ref"].as<std::string>();
                std::map<std::string, SInt32>::const_iterator found = m_Names.find(name);
                if (found == m_Names.end())
                    return Fail(value, field, Format("no object is named '%s'", name.c_str()));
                pair[0] = found->second; // raw instance ID until the write converts it
            }
        }
        Put(pair, sizeof(pair), write);
        return true;
    }

    bool ArrayField(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write, const std::string& field)
    {
        if (node.m_Children.size() != 2)
            return Fail(value, field, "unsupported array layout");
        const TypeTree& element = node.m_Children.back();
        SInt32 count = 0;
        Take(&count, 4, haveInput);
        if (count < 0 || (haveInput && size_t(count) > m_InSize - std::min(m_InSize, m_InPos)))
            count = 0;
        if (!value.IsDefined())
        {
            Put(&count, 4, write);
            for (SInt32 i = 0; i < count; ++i)
                if (!Emit(element, YAML::Node(), haveInput, write, field))
                    return false;
            return true;
        }
        // Skip the default elements, then write the described ones.
        for (SInt32 i = 0; i < count; ++i)
            if (!Emit(element, YAML::Node(), haveInput, false, field))
                return false;
        if (element.m_Type == "char" && value.IsScalar())
        {
            std::string text = value.as<std::string>();
            SInt32 size = SInt32(text.size());
            Put(&size, 4, write);
            Put(text.data(), text.size(), write);
            return true;
        }
        if (value.IsNull())
        {
            SInt32 zero = 0;
            Put(&zero, 4, write);
            return true;
        }
        if (!value.IsSequence())
            return Fail(value, field, "a list is expected");
        SInt32 size = SInt32(value.size());
        Put(&size, 4, write);
        for (const YAML::Node& item : value)
            if (!Emit(element, item, false, write, field))
                return false;
        return true;
    }

    bool Emit(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write, const std::string& field)
    {
        bool ok = true;
        if (node.m_IsArray)
            ok = ArrayField(node, value, haveInput, write, field);
        else if (node.m_Type.rfind("PPtr<", 0) == 0)
            ok = PPtrField(value, haveInput, write, field);
        else if (node.m_Children.empty())
            ok = Leaf(node, value, haveInput, write, field);
        else if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
            ok = Emit(node.m_Children.front(), value, haveInput, write, field);
        else
        {
            if (value.IsDefined() && !value.IsNull())
            {
                if (!value.IsMap())
                    return Fail(value, field, Format("a map of the fields of %s is expected", node.m_Type.c_str()));
                for (YAML::const_iterator it = value.begin(); it != value.end(); ++it)
                {
                    std::string key = it->first.as<std::string>();
                    bool known = false;
                    for (const TypeTree& child : node.m_Children)
                        known = known || child.m_Name == key;
                    if (!known)
                        return Fail(it->first, key, Format("%s has no such field", node.m_Type.c_str()));
                }
            }
            for (const TypeTree& child : node.m_Children)
            {
                YAML::Node childValue = value.IsDefined() && value.IsMap() ? value[child.m_Name] : YAML::Node();
                std::string childField = field == node.m_Type ? child.m_Name : field + "." + child.m_Name;
                if (!Emit(child, childValue, haveInput, write, childField))
                    return false;
            }
        }
        if (ok && (node.m_MetaFlag & kAlignBytesFlag) != 0)
            AlignBoth(haveInput, write);
        return ok;
    }

    std::string m_File;
    const std::map<std::string, SInt32>& m_Names;
    std::string& m_Error;
    const UInt8* m_In = nullptr;
    size_t m_InSize = 0;
    size_t m_InPos = 0;
    SerializeBuffer* m_Out = nullptr;
};

void PutBE32(std::vector<UInt8>& out, UInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(UInt8(value >> shift));
}
void PutLE32(std::vector<UInt8>& out, UInt32 value)
{
    for (int shift = 0; shift <= 24; shift += 8)
        out.push_back(UInt8(value >> shift));
}
void PutCString(std::vector<UInt8>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

struct FileObject
{
    SInt32 pathID;
    SInt16 classID;
    SerializeBuffer bytes;
};

std::vector<UInt8> AssembleFile(const std::vector<FileObject>& objects, const std::vector<std::string>& externals)
{
    std::vector<UInt8> metadata;
    PutCString(metadata, kEngineVersion);
    PutLE32(metadata, kTargetPlatform);
    PutLE32(metadata, 0); // no type trees
    PutLE32(metadata, 0); // 4-byte path IDs
    PutLE32(metadata, UInt32(objects.size()));
    UInt32 start = 0;
    for (const FileObject& object : objects)
    {
        PutLE32(metadata, UInt32(object.pathID));
        PutLE32(metadata, start);
        PutLE32(metadata, UInt32(object.bytes.size()));
        PutLE32(metadata, UInt32(object.classID));
        metadata.push_back(UInt8(object.classID & 0xFF));
        metadata.push_back(UInt8((object.classID >> 8) & 0xFF));
        metadata.push_back(0);
        metadata.push_back(0);
        start += (UInt32(object.bytes.size()) + 3) & ~3u;
    }
    PutLE32(metadata, UInt32(externals.size()));
    for (const std::string& name : externals)
    {
        PutCString(metadata, "");
        for (int i = 0; i < 4; ++i)
            PutLE32(metadata, 0);
        PutLE32(metadata, 0);
        PutCString(metadata, name);
    }
    PutCString(metadata, "");

    UInt32 dataOffset = (UInt32(SerializedFile::kHeaderSize + metadata.size()) + 3) & ~3u;
    std::vector<UInt8> file;
    PutBE32(file, UInt32(metadata.size()));
    PutBE32(file, dataOffset + start);
    PutBE32(file, kFileVersion);
    PutBE32(file, dataOffset);
    file.push_back(0); // little-endian metadata
    file.push_back(0);
    file.push_back(0);
    file.push_back(0);
    file.insert(file.end(), metadata.begin(), metadata.end());
    file.resize(dataOffset, 0);
    for (const FileObject& object : objects)
    {
        file.insert(file.end(), object.bytes.begin(), object.bytes.end());
        file.resize((file.size() + 3) & ~size_t(3), 0);
    }
    return file;
}

bool Report(const std::string& message, std::string* error)
{
    ErrorString(message);
    if (error != nullptr)
        *error = message;
    return false;
}

struct ManagerSwap
{
    PersistentManager* previous;
    explicit ManagerSwap(PersistentManager* next)
        : previous(PersistentManagerInstance())
    {
        SetPersistentManagerInstance(next);
    }
    ~ManagerSwap() { SetPersistentManagerInstance(previous); }
};

void DestroyBuilt(std::vector<BuiltObject>& built)
{
    // By ID: destroying one object may destroy others.
    for (BuiltObject& entry : built)
        if (Object* object = InstanceIDToObject(entry.instanceID))
            Object::DestroyLocked(object);
    built.clear();
}

// Reads the description and produces the file's bytes; false with the message on any error.
bool BuildFileBytes(const std::string& descriptionPath, const std::string& outputPath, std::vector<UInt8>& result,
                    std::string& message)
{
    YAML::Node root;
    try
    {
        root = YAML::LoadFile(descriptionPath);
    }
    catch (const YAML::Exception& exception)
    {
        message = Format("%s:%d: %s", descriptionPath.c_str(), exception.mark.line + 1, exception.msg.c_str());
        return false;
    }
    YAML::Node list = root["objects"];
    if (!root.IsMap() || !list.IsSequence())
    {
        message = Format("%s:1: the description has no 'objects' list", descriptionPath.c_str());
        return false;
    }

    // The process's manager is put back afterwards, whatever the builder's own manager does on creation.
    ManagerSwap swap(nullptr);
    BuilderPersistentManager manager;
    SetPersistentManagerInstance(&manager);
    manager.currentFile = manager.FileIndexForPath(outputPath, true);

    std::vector<BuiltObject> built;
    std::map<std::string, SInt32> names;
    SInt32 nextPathID = 1;
    auto failAt = [&](const YAML::Node& node, const std::string& text)
    {
        message = Format("%s:%d: %s", descriptionPath.c_str(), node.Mark().line + 1, text.c_str());
        DestroyBuilt(built);
        return false;
    };

    // Produce every object first so references can name any of them.
    for (const YAML::Node& entry : list)
    {
        if (!entry.IsMap() || !entry["class"] || !entry["class"].IsScalar())
            return failAt(entry, "an object needs a 'class'");
        for (YAML::const_iterator it = entry.begin(); it != entry.end(); ++it)
        {
            std::string key = it->first.as<std::string>();
            if (key != "class" && key != "id" && key != "name" && key != "fields")
                return failAt(it->first, Format("unknown key '%s'", key.c_str()));
        }
        std::string className = entry["class"].as<std::string>();
        int classID = ClassNameToID(className);
        if (classID < 0 || ClassIDToClassRecord(classID) == nullptr || ClassIDToClassRecord(classID)->isAbstract)
            return failAt(entry["class"], Format("unknown class '%s'", className.c_str()));
        SInt32 pathID = nextPathID;
        if (entry["id"])
        {
            try
            {
                pathID = entry["id"].as<SInt32>();
            }
            catch (const YAML::Exception&)
            {
                return failAt(entry["id"], "the id must be a number");
            }
        }
        if (pathID <= 0)
            return failAt(entry, "the id must be positive");
        for (const BuiltObject& other : built)
            if (other.pathID == pathID)
                return failAt(entry, Format("the id %d is used twice", pathID));
        nextPathID = std::max(nextPathID, pathID + 1);

        SInt32 instanceID = manager.InstanceIDForPathAndPathID(outputPath, pathID);
        BuiltObject object;
        object.pathID = pathID;
        object.instanceID = instanceID;
        object.description = entry;
        object.object = ProduceObject(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
        if (object.object == nullptr)
            return failAt(entry, Format("the class '%s' cannot be produced", className.c_str()));
        object.object->ResetToDefaults();
        built.push_back(object);
        if (entry["name"])
        {
            std::string name = entry["name"].as<std::string>();
            if (!names.emplace(name, instanceID).second)
                return failAt(entry["name"], Format("the name '%s' is used twice", name.c_str()));
        }
    }

    // Set the fields through the object's own read, then write it as a file object.
    std::vector<FileObject> objects;
    for (BuiltObject& entry : built)
    {
        Object& object = *entry.object;
        SerializeBuffer defaults;
        WriteObjectToBuffer(object, defaults);
        TypeTree tree;
        GenerateTypeTree(object, tree, 0);
        SerializeBuffer bytes;
        FieldWriter writer(descriptionPath, names, message);
        YAML::Node fields = entry.description["fields"];
        if (!writer.Write(tree, defaults.data(), defaults.size(), fields, bytes))
        {
            DestroyBuilt(built);
            return false;
        }
        if (!ReadObjectFromBuffer(object, bytes.data(), bytes.size()))
            return failAt(entry.description,
                          Format("the fields of %s do not read back", object.GetClassName().c_str()));

        FileObject file;
        file.pathID = entry.pathID;
        file.classID = SInt16(object.GetClassID());
        manager.PushActiveFile(manager.currentFile);
        WriteObjectToBuffer(object, file.bytes, kReadWriteFromSerializedFile);
        manager.PopActiveFile();
        objects.push_back(std::move(file));
    }
    std::sort(objects.begin(), objects.end(),
              [](const FileObject& a, const FileObject& b) { return a.pathID < b.pathID; });
    std::vector<std::string> externals;
    for (SInt32 fileIndex : manager.externals)
        externals.push_back(GetLastPathNameComponent(manager.PathForFileIndex(fileIndex)));
    DestroyBuilt(built);
    result = AssembleFile(objects, externals);
    return true;
}

bool BuildFileBytesSafely(const std::string& descriptionPath, const std::string& outputPath, std::vector<UInt8>& result,
                          std::string& message)
{
    try
    {
        return BuildFileBytes(descriptionPath, outputPath, result, message);
    }
    catch (const YAML::Exception& exception)
    {
        message = Format("%s:%d: %s", descriptionPath.c_str(), exception.mark.line + 1, exception.msg.c_str());
        return false;
    }
}

bool WriteWhole(const std::string& path, const std::vector<UInt8>& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(stream);
}
} // namespace

bool BuildSerializedFile(const std::string& descriptionPath, const std::string& outputPath, std::string* error)
{
    std::vector<UInt8> bytes;
    std::string message;
    if (!BuildFileBytesSafely(descriptionPath, outputPath, bytes, message))
        return Report(message, error);
    if (!WriteWhole(outputPath, bytes))
        return Report(Format("Could not write '%s'", outputPath.c_str()), error);
    return true;
}

bool BuildDataFolder(const std::string& contentFolder, const std::string& outputFolder, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    fs::path descriptions = fs::path(contentFolder) / "Data";
    if (!fs::is_directory(descriptions, code))
        return Report(Format("'%s' holds no Data folder", contentFolder.c_str()), error);
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(descriptions, code))
        if (entry.is_regular_file() && entry.path().extension() == ".yaml")
            sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());

    // Every file is built in memory first: one error writes nothing.
    std::vector<std::pair<std::string, std::vector<UInt8>>> files;
    for (const fs::path& source : sources)
    {
        std::string output = (fs::path(outputFolder) / source.stem()).string();
        std::vector<UInt8> bytes;
        std::string message;
        if (!BuildFileBytesSafely(source.string(), output, bytes, message))
            return Report(message, error);
        files.emplace_back(output, std::move(bytes));
    }
    fs::create_directories(outputFolder, code);
    for (const auto& file : files)
        if (!WriteWhole(file.first, file.second))
            return Report(Format("Could not write '%s'", file.first.c_str()), error);
    return true;
}
