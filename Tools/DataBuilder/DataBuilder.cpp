/*
 * Turns YAML descriptions into serialized files entirely in memory, so that one error anywhere
 * writes nothing. BuildFiles loads every description, installs a BuilderPersistentManager for the
 * duration, and hands the files to a Builder. The Builder produces each object of each file and
 * gives it a path ID and an instance ID. It then fills fields in two passes, objects without a
 * per-object type tree before those with one, and finally writes each file. The manager's
 * currentFile and externals are set by Builder::Write and read back during the write transfer,
 * which is how references to other files become external entries. BuildDataFolder wraps this for a
 * whole Data folder, then builds web streams, movies and game service definitions.
 */
#include "Tools/DataBuilder/DataBuilder.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "External/shaderlab/Library/ShaderErrors.h"
#include "External/shaderlab/Library/ShaderLabParser.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/AudioClipDescription.h"
#include "Tools/DataBuilder/FieldWriter.h"
#include "Tools/DataBuilder/FontDescription.h"
#include "Tools/DataBuilder/GameServiceDescription.h"
#include "Tools/DataBuilder/MeshDescription.h"
#include "Tools/DataBuilder/MovieDescription.h"
#include "Tools/DataBuilder/TextureDescription.h"
#include "Tools/DataBuilder/WebStreamDescription.h"

namespace
{
// Stays null until a host installs one; while null, NeedsRuntime is false for every class, so no
// object asks for the runtime.
DataBuilderScripting* s_Scripting = nullptr;
// Compared with a file's fileName. Where it matches, the name is replaced by
// kBuiltinResourcesPath, both for reference lookup and in written externals.
const char* const kBuiltinResourcesFileName = "vezud default resources";
std::string s_GeneratedContentFolder;

// Maps the objects being built to (file, path ID) for the write transfer, and collects the files that
// references lead out to.
class BuilderPersistentManager : public PathNamePersistentManager
{
public:
    // Index of the file whose objects are being written; set by Builder::Write before each file.
    SInt32 currentFile = -1;
    std::vector<SInt32> externals; // file indices, in order of first mention

    // A zero or unknown instance ID leaves the default-constructed identifier. An object of the
    // current file gets only its path ID. Any other file gets its position in externals plus one,
    // so with externals [5, 9] a reference into file 9 gets index 2.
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

// One produced object. For a baked atlas, description is the font's entry, so errors about the
// atlas point at the font.
struct BuiltObject
{
    SourceFile* file = nullptr;
    SInt32 pathID = 0;
    SInt32 instanceID = 0;
    Object* object = nullptr;
    YAML::Node description;
    SInt32 bakedTexture = 0; // a font's atlas, made with the font
    bool baked = false;      // filled by the bake of another object
};

// Logs the message, copies it out when asked, and returns false so callers can return the call
// directly.
bool Report(const std::string& message, std::string* error)
{
    ErrorString(message);
    if (error != nullptr)
        *error = message;
    return false;
}

// Restores the previous manager instance when the scope ends, whether the build returns early or
// throws.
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

std::string At(const std::string& file, const YAML::Node& node, const std::string& text)
{
    return Format("%s:%d: %s", file.c_str(), node.Mark().line + 1, text.c_str());
}

bool LoadDescription(SourceFile& file, std::string& message)
{
    try
    {
        file.root = YAML::LoadFile(file.descriptionPath);
    }
    catch (const YAML::Exception& exception)
    {
        message = Format("%s:%d: %s", file.descriptionPath.c_str(), exception.mark.line + 1, exception.msg.c_str());
        return false;
    }
    if (!file.root.IsMap() || !file.root["objects"].IsSequence())
    {
        message = Format("%s:1: the description has no 'objects' list", file.descriptionPath.c_str());
        return false;
    }
    return true;
}

// The assembly names of the first described scripting manager, and where they are written; no names when
// no manager names them.
struct AssemblyNames
{
    std::vector<std::string> names;
    const SourceFile* file = nullptr;
    YAML::Node node;
};

// Files and entries are scanned in order. The first MonoManager whose fields define
// m_AssemblyNames wins, and managers without that field are skipped. A non-scalar name becomes an
// empty string rather than an error. Finding no manager still returns true, with no names and a
// null file.
bool DescribedAssemblyNames(const std::vector<SourceFile>& files, AssemblyNames& result, std::string& message)
{
    for (const SourceFile& file : files)
        for (const YAML::Node& entry : file.root["objects"])
        {
            if (!entry.IsMap() || !entry["class"] || !entry["class"].IsScalar() ||
                entry["class"].as<std::string>() != "MonoManager")
                continue;
            YAML::Node list = entry["fields"].IsMap() ? entry["fields"]["m_AssemblyNames"] : YAML::Node();
            if (!list.IsDefined())
                continue;
            if (!list.IsSequence())
            {
                message = At(file.descriptionPath, list, "field 'm_AssemblyNames': a list is expected");
                return false;
            }
            for (const YAML::Node& name : list)
                result.names.push_back(name.IsScalar() ? name.as<std::string>() : std::string());
            result.file = &file;
            result.node = list;
            return true;
        }
    return true;
}

// Owns the produced objects and destroys them when it goes away. Files, message and manager are
// borrowed from BuildFiles.
class Builder
{
public:
    Builder(std::vector<SourceFile>& files, const std::string& dataFolder, BuilderPersistentManager& manager,
            std::string& message)
        : m_Files(files)
        , m_DataFolder(dataFolder)
        , m_Message(message)
        , m_Manager(manager)
    {
        for (const SourceFile& file : m_Files)
        {
            // Names are unique here because BuildDataFolder rejects case-insensitive duplicates
            // before building.
            m_FilesByName[file.fileName] = &file;
            if (file.fileName == kBuiltinResourcesFileName)
                m_FilesByName[kBuiltinResourcesPath] = &file;
        }
    }
    ~Builder() { DestroyBuilt(); }

    // Every file's bytes, in the order of the files.
    bool Build(std::vector<std::vector<UInt8>>& results)
    {
        // YAML exceptions raised while nodes are read during the build are reported against the
        // file being worked on, or with an empty path before the first one.
        try
        {
            return BuildAll(results);
        }
        catch (const YAML::Exception& exception)
        {
            m_Message = Format("%s:%d: %s", m_Current != nullptr ? m_Current->descriptionPath.c_str() : "",
                               exception.mark.line + 1, exception.msg.c_str());
            return false;
        }
    }

private:
    // Fills results in the order of m_Files, which is the order the callers write them in.
    bool BuildAll(std::vector<std::vector<UInt8>>& results)
    {
        for (SourceFile& file : m_Files)
            file.fileIndex = m_Manager.FileIndexForPath(file.outputPath, true);
        if (!StartScriptingIfNeeded())
            return false;
        // Every object of every file first, so references can name any of them.
        for (SourceFile& file : m_Files)
        {
            m_Current = &file;
            if (!Produce(file))
                return false;
        }
        // Scripts before the behaviours that need their classes.
        for (int pass = 0; pass < 2; ++pass)
            for (BuiltObject& entry : m_Built)
            {
                m_Current = entry.file;
                // Pass 0 fills the objects that need no per-object type tree; pass 1 fills those
                // that do.
                if (entry.object->NeedsPerObjectTypeTree() == (pass == 1) && !Fill(entry))
                    return false;
            }
        for (SourceFile& file : m_Files)
            results.push_back(Write(file));
        return true;
    }

    bool Fail(const SourceFile& file, const YAML::Node& node, const std::string& text)
    {
        m_Message = At(file.descriptionPath, node, text);
        return false;
    }

    // False for an unknown class name (negative ID) and whenever no scripting is installed.
    bool NeedsRuntime(const std::string& className) const
    {
        int classID = ClassNameToID(className);
        return s_Scripting != nullptr && classID >= 0 && s_Scripting->NeedsRuntime(classID);
    }

    // The runtime is started only when at least one described object needs it. The assembly names
    // are read only then, so a malformed m_AssemblyNames is not an error in a build without
    // scripts.
    bool StartScriptingIfNeeded()
    {
        const SourceFile* firstFile = nullptr;
        YAML::Node first;
        for (const SourceFile& file : m_Files)
            for (const YAML::Node& entry : file.root["objects"])
                if (firstFile == nullptr && entry.IsMap() && entry["class"] && entry["class"].IsScalar() &&
                    NeedsRuntime(entry["class"].as<std::string>()))
                {
                    firstFile = &file;
                    first = entry;
                }
        if (firstFile == nullptr)
            return true;
        AssemblyNames assemblies;
        if (!DescribedAssemblyNames(m_Files, assemblies, m_Message))
            return false;
        std::string reason;
        if (s_Scripting->Start(m_DataFolder, assemblies.names, reason))
            return true;
        // The failure is put where the assemblies are named, else at the first script object.
        if (assemblies.file != nullptr)
            return Fail(*assemblies.file, assemblies.node,
                        "field 'm_AssemblyNames': the scripts cannot be built: " + reason);
        return Fail(*firstFile, first, "the scripts cannot be built: " + reason);
    }

    // Path IDs default to one above the highest so far. Entries without id, with id 10, and
    // without id get 1, 10 and 11. An explicit id 1 after a default 1 fails as used twice. A font
    // with a 'bake:' block also claims its atlas's path ID for a new Texture2D.
    bool Produce(SourceFile& file)
    {
        SInt32 nextPathID = 1;
        std::vector<SInt32> used;
        for (const YAML::Node& entry : file.root["objects"])
        {
            if (!entry.IsMap() || !entry["class"] || !entry["class"].IsScalar())
                return Fail(file, entry, "an object needs a 'class'");
            for (YAML::const_iterator it = entry.begin(); it != entry.end(); ++it)
            {
                std::string key = it->first.as<std::string>();
                // Any other key is an error, so a misspelt key cannot be ignored silently.
                if (key != "class" && key != "id" && key != "name" && key != "fields" && key != "mesh" && key != "bake")
                    return Fail(file, it->first, Format("unknown key '%s'", key.c_str()));
            }
            std::string className = entry["class"].as<std::string>();
            int classID = ClassNameToID(className);
            // A class must be registered and not abstract to be produced.
            if (classID < 0 || ClassIDToClassRecord(classID) == nullptr || ClassIDToClassRecord(classID)->isAbstract)
                return Fail(file, entry["class"], Format("unknown class '%s'", className.c_str()));
            SInt32 pathID = nextPathID;
            if (entry["id"])
            {
                try
                {
                    pathID = entry["id"].as<SInt32>();
                }
                catch (const YAML::Exception&)
                {
                    return Fail(file, entry["id"], "the id must be a number");
                }
            }
            // Zero and negative ids are rejected, whether written or derived.
            if (pathID <= 0)
                return Fail(file, entry, "the id must be positive");
            if (std::find(used.begin(), used.end(), pathID) != used.end())
                return Fail(file, entry, Format("the id %d is used twice", pathID));
            used.push_back(pathID);
            nextPathID = std::max(nextPathID, pathID + 1);

            BuiltObject object;
            object.file = &file;
            object.pathID = pathID;
            // The instance ID depends on the output path and the path ID, which is what lets other
            // files reference this object.
            object.instanceID = m_Manager.InstanceIDForPathAndPathID(file.outputPath, pathID);
            object.description = entry;
            object.object = ProduceObject(classID, object.instanceID, kMemBaseObject, kCreateObjectDefault);
            if (object.object == nullptr)
                return Fail(file, entry, Format("the class '%s' cannot be produced", className.c_str()));
            object.object->ResetToDefaults();
            m_Built.push_back(object); // from here on destroyed with the others, whatever fails
            // Checked after the push, so the object is still destroyed on this failure.
            if (entry["bake"] && classID != Font::GetClassIDStatic())
                return Fail(file, entry["bake"], "only a Font has a 'bake:' block");
            BakedTextureTarget atlas;
            if (entry["bake"] && !ReadBakedTextureTarget(file, entry["bake"], atlas, m_Message))
                return false;
            if (entry["name"])
            {
                std::string name = entry["name"].as<std::string>();
                // Names are scoped per file; a name already used fails.
                if (!file.names.emplace(name, object.instanceID).second)
                    return Fail(file, entry["name"], Format("the name '%s' is used twice", name.c_str()));
            }
            if (entry["bake"])
            {
                // The atlas is an object of the file at its own path ID.
                const YAML::Node at = entry["bake"]["texture"];
                // The atlas shares the file's used list, so an object's id and an atlas's id
                // cannot clash in either order.
                if (std::find(used.begin(), used.end(), atlas.pathID) != used.end())
                    return Fail(file, at, Format("the id %d is used twice", atlas.pathID));
                used.push_back(atlas.pathID);
                nextPathID = std::max(nextPathID, atlas.pathID + 1);
                BuiltObject texture;
                texture.file = &file;
                texture.pathID = atlas.pathID;
                texture.instanceID = m_Manager.InstanceIDForPathAndPathID(file.outputPath, atlas.pathID);
                // Marked baked so that Fill skips it; the font's bake fills its pixels.
                texture.description = entry;
                texture.baked = true;
                texture.object = ProduceObject(Texture2D::GetClassIDStatic(), texture.instanceID, kMemBaseObject,
                                               kCreateObjectDefault);
                if (texture.object == nullptr)
                    return Fail(file, at, "the atlas cannot be produced");
                texture.object->ResetToDefaults();
                texture.object->SetName(atlas.name.c_str());
                // Linked through back() before the atlas is pushed, while back() is still the
                // font.
                m_Built.back().bakedTexture = texture.instanceID;
                m_Built.push_back(texture);
                if (!file.names.emplace(atlas.name, texture.instanceID).second)
                    return Fail(file, at, Format("the name '%s' is used twice", atlas.name.c_str()));
            }
        }
        return true;
    }

    // Merges the description into the object's current bytes along its type tree and reads the result back.
    bool Merge(BuiltObject& entry, const YAML::Node& fields)
    {
        Object& object = *entry.object;
        SerializeBuffer defaults;
        // The object's current bytes are the base, so any field the description leaves out keeps
        // its default or whatever an earlier step such as the PNG or mesh block has set.
        WriteObjectToBuffer(object, defaults);
        TypeTree tree;
        GenerateTypeTree(object, tree, 0);
        SerializeBuffer bytes;
        // The writer resolves references within the entry's file and, by file name, in the other
        // built files.
        NameScope scope = {entry.file, &m_FilesByName};
        FieldWriter writer(scope, m_Message);
        if (!writer.Write(tree, defaults.data(), defaults.size(), fields, bytes))
            return false;
        // Failure here means the merged bytes do not read back through the object's own read
        // transfer.
        if (!ReadObjectFromBuffer(object, bytes.data(), bytes.size()))
            return Fail(*entry.file, entry.description,
                        Format("the fields of %s do not read back", object.GetClassName().c_str()));
        return true;
    }

    bool Fill(BuiltObject& entry)
    {
        // A baked atlas is filled by its font's bake, not by a description of its own.
        if (entry.baked)
            return true;
        Object& object = *entry.object;
        YAML::Node fields = entry.description["fields"];
        const bool scripted = s_Scripting != nullptr && s_Scripting->NeedsRuntime(object.GetClassID());
        // A script behaviour holds its script's fields: the script comes first, so that its type tree has them.
        const bool namesScript = fields.IsMap() && fields["m_Script"] && !fields["m_Script"].IsNull();
        // A script behaviour that names no script, or names null, has no fields merged; it is only
        // checked by the runtime.
        if (scripted && object.NeedsPerObjectTypeTree() && !namesScript)
            return Check(entry);
        if (scripted && object.NeedsPerObjectTypeTree())
        {
            NameScope scope = {entry.file, &m_FilesByName};
            FieldWriter writer(scope, m_Message);
            SInt32 script = 0;
            // The script reference resolves to an instance ID before any field is merged, because
            // AssignScript needs it.
            if (!writer.Resolve(fields["m_Script"], "PPtr<MonoScript>", "m_Script", script))
                return false;
            s_Scripting->AssignScript(object, script, fields);
        }
        // A mesh comes from its "mesh:" block through its own editing operations; fields merge over it.
        if (Mesh* mesh = dynamic_cast<Mesh*>(&object))
        {
            const YAML::Node block = entry.description["mesh"];
            if (!block.IsDefined())
                return Fail(*entry.file, entry.description, "a Mesh is described by a 'mesh:' block");
            if (entry.description["name"])
                mesh->SetName(entry.description["name"].as<std::string>().c_str());
            if (!FillMeshFromDescription(*mesh, *entry.file, block, m_Message))
                return false;
            // Missing fields become an empty map, so the mesh still passes through a write and
            // read-back.
            return Merge(entry, fields.IsDefined() ? fields : YAML::Node(YAML::NodeType::Map));
        }
        if (entry.description["mesh"])
            return Fail(*entry.file, entry.description["mesh"], "only a Mesh has a 'mesh:' block");
        // A baked font is rendered from its font file into its atlas; fields merge over it.
        if (Font* font = dynamic_cast<Font*>(&object); font != nullptr && entry.description["bake"])
        {
            // The atlas is found through the instance ID recorded when both objects were produced.
            auto* atlas = dynamic_cast<Texture2D*>(InstanceIDToObject(entry.bakedTexture));
            if (atlas == nullptr || !BakeFont(*font, *atlas, *entry.file, entry.description["bake"], m_Message))
                return false;
            return Merge(entry, fields.IsDefined() ? fields : YAML::Node(YAML::NodeType::Map));
        }
        // A texture's pixels come from its PNG; the other fields merge over them.
        if (Texture2D* texture = dynamic_cast<Texture2D*>(&object))
        {
            // rest receives the fields that the PNG step leaves to be merged.
            YAML::Node rest;
            if (!FillTexture2DFromPNG(*texture, *entry.file, entry.description, rest, m_Message) || !Merge(entry, rest))
                return false;
            // The image has to exist after the merge, whether it came from the PNG or from the
            // fields.
            if (texture->GetRawImageData() == nullptr)
                return Fail(*entry.file, entry.description, "the texture's fields do not describe its image");
            return true;
        }
        // A clip merges its curves plain; the compressed flag is set afterwards, so that the clip's own transfer
        // compresses its rotation curves when the file is written.
        if (AnimationClip* clip = dynamic_cast<AnimationClip*>(&object))
        {
            YAML::Node others(YAML::NodeType::Map);
            bool compressed = false;
            bool flagged = false;
            if (fields.IsMap() && fields["m_Compressed"])
            {
                const YAML::Node flag = fields["m_Compressed"];
                // decode fails on a scalar that is not a YAML boolean, such as "yes please".
                if (!flag.IsScalar() || !YAML::convert<bool>::decode(flag, compressed))
                    return Fail(*entry.file, flag, "field 'm_Compressed': true or false is expected");
                // The other fields, as the description's own nodes (their lines stay known).
                for (YAML::const_iterator it = fields.begin(); it != fields.end(); ++it)
                    if (it->first.as<std::string>() != "m_Compressed")
                        others.force_insert(it->first, it->second);
                flagged = true;
            }
            // Without m_Compressed the fields merge as they are and compressed stays false, so
            // SetCompressed(false) is applied.
            if (!Merge(entry, flagged ? others : fields))
                return false;
            clip->SetCompressed(compressed);
            return true;
        }
        // A clip's sound type comes from its file when the description leaves it out.
        if (dynamic_cast<AudioClip*>(&object) != nullptr)
        {
            YAML::Node clipFields;
            // clipFields may carry an m_Type read from the audio file, so only the clip's fields
            // are merged.
            if (!AudioClipFields(*entry.file, fields, clipFields, m_Message))
                return false;
            return Merge(entry, clipFields);
        }
        if (!Merge(entry, fields))
            return false;
        // No device builds a shader here, but its text must get through the grammar.
        if (const Shader* shader = dynamic_cast<const Shader*>(&object))
            return CheckShaderText(entry, *shader);
        // Objects that do not need the runtime pass without a check. Scripted objects that reach
        // here, such as scripts, are checked after their fields are read.
        return !scripted || Check(entry);
    }

    bool CheckShaderText(const BuiltObject& entry, const Shader& shader)
    {
        ShaderErrors errors;
        const std::string& text = shader.GetScript();
        const std::unique_ptr<ShaderLab::ParserShader> parsed =
            ShaderLab::ParseShaderText(text.data(), text.size(), ShaderLab::kShaderRendererGLES, errors);
        if (parsed != nullptr && !errors.HasErrors())
            return true;
        const YAML::Node fields = entry.description["fields"];
        const YAML::Node script = fields.IsMap() ? fields["m_Script"] : YAML::Node();
        std::string source = "the text";
        if (script.IsMap() && script["file"] && script["file"].IsScalar())
            source = script["file"].as<std::string>();
        std::string message = "Parse error: syntax error";
        int line = 0;
        for (const ShaderErrors::Entry& error : errors.GetEntries())
            if (!error.warning)
            {
                message = error.message;
                line = error.line;
                break;
            }
        return Fail(*entry.file, script.IsDefined() ? script : entry.description,
                    Format("field 'm_Script': %s:%d: %s", source.c_str(), line, message.c_str()));
    }

    // The runtime's reason is placed at the field it names when the description has that field,
    // else at the whole entry.
    bool Check(BuiltObject& entry)
    {
        std::string field;
        std::string reason;
        if (s_Scripting->CheckObject(*entry.object, field, reason))
            return true;
        YAML::Node fields = entry.description["fields"];
        YAML::Node at = fields.IsMap() && !field.empty() && fields[field] ? fields[field] : entry.description;
        return Fail(*entry.file, at, field.empty() ? reason : Format("field '%s': %s", field.c_str(), reason.c_str()));
    }

    std::vector<UInt8> Write(SourceFile& file)
    {
        // Each file starts with an empty externals list, so its external indices count from 1
        // again.
        m_Manager.currentFile = file.fileIndex;
        m_Manager.externals.clear();
        SerializedFileWriter writer;
        for (BuiltObject& entry : m_Built)
        {
            if (entry.file != &file)
                continue;
            SerializeBuffer bytes;
            // The active file is pushed around the write transfer, so the manager treats this file
            // as the one being written.
            m_Manager.PushActiveFile(file.fileIndex);
            WriteObjectToBuffer(*entry.object, bytes, kReadWriteFromSerializedFile);
            m_Manager.PopActiveFile();
            writer.AddObject(UInt64(entry.pathID), SInt16(entry.object->GetClassID()),
                             std::vector<UInt8>(bytes.begin(), bytes.end()));
        }
        // Objects are ordered by path ID, not by description order, so for example an atlas with
        // id 2 goes before a font with id 5.
        std::sort(writer.objects.begin(), writer.objects.end(),
                  [](const SerializedFileWriter::ObjectEntry& a, const SerializedFileWriter::ObjectEntry& b)
                  { return a.pathID < b.pathID; });
        // Externals are added after every object is written, in first-mention order, which matches
        // the indices handed out in InstanceIDToLocalFileReference.
        for (SInt32 fileIndex : m_Manager.externals)
        {
            // The player finds its built-in resources by their library name.
            const std::string name = GetLastPathNameComponent(m_Manager.PathForFileIndex(fileIndex));
            writer.AddExternal(name == kBuiltinResourcesFileName ? std::string(kBuiltinResourcesPath) : name);
        }
        return writer.Build();
    }

    void DestroyBuilt()
    {
        // By ID: destroying one object may destroy others.
        for (BuiltObject& entry : m_Built)
            if (Object* object = InstanceIDToObject(entry.instanceID))
                Object::DestroyLocked(object);
        // Clearing the list leaves DestroyBuilt harmless if it is called again.
        m_Built.clear();
    }

    std::vector<SourceFile>& m_Files;
    // The map is keyed by file name, plus kBuiltinResourcesPath for the built-in resources file,
    // and used to resolve { ref, file } references.
    std::map<std::string, const SourceFile*> m_FilesByName;
    std::string m_DataFolder;
    // Points at BuildFiles' message, which is where every failure text ends up.
    std::string& m_Message;
    BuilderPersistentManager& m_Manager;
    std::vector<BuiltObject> m_Built;
    // The file being produced or filled, used only to place YAML exception messages.
    const SourceFile* m_Current = nullptr;
};

// Every description is parsed before any object is produced, so a syntax error in the last file
// stops the build before any work is done.
bool BuildFiles(std::vector<SourceFile>& files, const std::string& dataFolder, std::vector<std::vector<UInt8>>& results,
                std::string& message)
{
    for (SourceFile& file : files)
        if (!LoadDescription(file, message))
            return false;
    // The process's manager is put back afterwards, whatever the builder's own manager does on creation; the
    // built objects go first, while their files are still known.
    ManagerSwap swap(nullptr);
    BuilderPersistentManager manager;
    // Declared after the swap, so the builder is destroyed first, then this manager, then the
    // previous instance is restored.
    SetPersistentManagerInstance(&manager);
    Builder builder(files, dataFolder, manager, message);
    return builder.Build(results);
}

// An open failure leaves the stream failed, so the same false covers both open and write errors.
bool WriteWhole(const std::string& path, const std::vector<UInt8>& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(stream);
}

// "Data/a.yaml" gives "Data"; a bare "a.yaml" gives ".".
std::string ParentFolder(const std::string& path)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}
} // namespace

void SetDataBuilderScripting(DataBuilderScripting* scripting)
{
    s_Scripting = scripting;
}

// The data folder handed to the scripting runtime is the output file's folder. The file name keeps
// the output's extension, unlike files built by BuildDataFolder.
bool BuildSerializedFile(const std::string& descriptionPath, const std::string& outputPath, std::string* error)
{
    std::vector<SourceFile> files(1);
    files[0].descriptionPath = descriptionPath;
    files[0].outputPath = outputPath;
    files[0].fileName = GetLastPathNameComponent(outputPath);
    // Descriptions live in CONTENT/Data; the text files they name are found from CONTENT.
    files[0].contentFolder = ParentFolder(ParentFolder(descriptionPath));
    std::vector<std::vector<UInt8>> bytes;
    std::string message;
    if (!BuildFiles(files, ParentFolder(outputPath), bytes, message))
        return Report(message, error);
    if (!WriteWhole(outputPath, bytes[0]))
        return Report(Format("Could not write '%s'", outputPath.c_str()), error);
    return true;
}

bool BuildDataFolder(const std::string& contentFolder, const std::string& outputFolder, std::string* error)
{
    namespace fs = std::filesystem;
    // Filesystem errors go into code instead of throwing; a missing folder is reported through the
    // is_directory check.
    std::error_code code;
    fs::path descriptions = fs::path(contentFolder) / "Data";
    if (!fs::is_directory(descriptions, code))
        return Report(Format("'%s' holds no Data folder", contentFolder.c_str()), error);
    std::vector<fs::path> sources;
    // Only .yaml files directly inside Data are taken; subfolders are not searched.
    for (const fs::directory_entry& entry : fs::directory_iterator(descriptions, code))
        if (entry.is_regular_file() && entry.path().extension() == ".yaml")
            sources.push_back(entry.path());
    // Sorting fixes the file order, and with it the order of produced objects, of results and of
    // which error is met first.
    std::sort(sources.begin(), sources.end());

    // Every file is built in memory first: one error writes nothing.
    std::vector<SourceFile> files(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        files[i].descriptionPath = sources[i].string();
        // The output name is the stem, so "Data/level1.yaml" becomes "level1" in the output
        // folder.
        files[i].fileName = sources[i].stem().string();
        files[i].outputPath = (fs::path(outputFolder) / files[i].fileName).string();
        files[i].contentFolder = contentFolder;
        // Files are known by their names without case.
        for (size_t k = 0; k < i; ++k)
            if (StrICmp(files[k].fileName.c_str(), files[i].fileName.c_str()) == 0)
                return Report(Format("%s:1: the file '%s' is also built from '%s'", files[i].descriptionPath.c_str(),
                                     files[i].fileName.c_str(), files[k].descriptionPath.c_str()),
                              error);
    }
    std::vector<std::vector<UInt8>> bytes;
    std::string message;
    if (!BuildFiles(files, outputFolder, bytes, message))
        return Report(message, error);
    // A folder that cannot be created shows up as the first write failure below.
    fs::create_directories(outputFolder, code);
    for (size_t i = 0; i < files.size(); ++i)
        if (!WriteWhole(files[i].outputPath, bytes[i]))
            return Report(Format("Could not write '%s'", files[i].outputPath.c_str()), error);
    // Web streams pack built files: they come last.
    if (!BuildWebStreams(contentFolder, outputFolder, message))
        return Report(message, error);
    if (!BuildMovies(contentFolder, outputFolder, message))
        return Report(message, error);
    if (!BuildGameServiceDefinitions(contentFolder, outputFolder, message))
        return Report(message, error);
    return true;
}

void SetGeneratedContentFolder(const std::string& folder)
{
    // Stored only for callers that read it back through GetGeneratedContentFolder; an empty string
    // means there is none.
    s_GeneratedContentFolder = folder;
}

const std::string& GetGeneratedContentFolder()
{
    return s_GeneratedContentFolder;
}
