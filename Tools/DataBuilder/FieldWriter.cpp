/*
 * Builds an object's serialized bytes from a YAML description by walking the class's type tree
 * alongside the object's default bytes. Write points an input cursor at the defaults and an output
 * buffer, then Emit recurses over the tree and sends arrays to ArrayField, references to PPtrField
 * and childless nodes to Leaf. Each node reads its default bytes through Take and appends through
 * Put, so an undescribed field copies its default and a described one replaces it. Alignment moves
 * both cursors together. The first failure stores a located message in the shared error string,
 * and every caller then returns false.
 */
#include "Tools/DataBuilder/FieldWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>

#include "Platform/Occlusion/OcclusionWriter.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializationMetaFlags.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/DataBuilder.h"

bool ContentFilePath(const SourceFile& file, const std::string& relative, std::filesystem::path& path,
                     std::string& reason)
{
    std::filesystem::path name(relative);
    // Absolute paths are rejected because appending an absolute path with / replaces the content
    // folder. Any ".." part is also rejected, so "a/../b" fails even though it stays inside.
    bool inside = !relative.empty() && name.is_relative();
    for (const std::filesystem::path& part : name)
        inside = inside && part != "..";
    if (!inside)
    {
        reason = Format("'%s' is not a path inside the content folder", relative.c_str());
        return false;
    }
    path = std::filesystem::path(file.contentFolder) / name;
    const std::string& generated = GetGeneratedContentFolder();
    // The generated folder is used only when the file is missing from the content folder and
    // present there. If it is in neither, the content path is returned, so the later read error
    // names that path.
    if (!std::filesystem::exists(path) && !generated.empty() &&
        std::filesystem::exists(std::filesystem::path(generated) / name))
        path = std::filesystem::path(generated) / name;
    return true;
}

// The scope and the error string are held by reference, so both must outlive the writer.
FieldWriter::FieldWriter(const NameScope& scope, std::string& error)
    : m_File(scope.file->descriptionPath)
    , m_Scope(scope)
    , m_Error(error)
{
}

bool FieldWriter::Write(const TypeTree& root, const UInt8* defaults, size_t size, const YAML::Node& fields,
                        SerializeBuffer& out)
{
    // The cursor state is reset on every call, so one writer can fill several objects in turn.
    m_In = defaults;
    m_InSize = size;
    m_InPos = 0;
    m_Out = &out;
    out.clear();
    // The root's field name is its type name, so Emit's path building gives top-level fields their
    // bare names.
    return Emit(root, fields, true, true, root.m_Type);
}

bool FieldWriter::Resolve(const YAML::Node& value, const std::string& type, const std::string& field,
                          SInt32& instanceID)
{
    // Only { ref } or { ref, file } is accepted; any other key is rejected below.
    if (!value.IsMap() || !value["ref"] || !value["ref"].IsScalar())
        return Fail(value, field, "a reference is written as { ref: name } or { ref: name, file: file }");
    for (YAML::const_iterator it = value.begin(); it != value.end(); ++it)
    {
        std::string key = it->first.as<std::string>();
        if (key != "ref" && key != "file")
            return Fail(it->first, field, Format("unknown key '%s' in a reference", key.c_str()));
    }
    std::string name = value["ref"].as<std::string>();
    const SourceFile* file = m_Scope.file;
    if (value["file"])
    {
        std::string fileName = value["file"].as<std::string>();
        // The file key names a built file by its fileName, looked up among every file in scope.
        std::map<std::string, const SourceFile*>::const_iterator other = m_Scope.files->find(fileName);
        if (other == m_Scope.files->end())
            return Fail(value["file"], field, Format("no file '%s' is built", fileName.c_str()));
        file = other->second;
    }
    NameTable::const_iterator found = file->names.find(name);
    if (found == file->names.end())
        return Fail(value, field,
                    file == m_Scope.file
                        ? Format("no object is named '%s'", name.c_str())
                        : Format("no object is named '%s' in '%s'", name.c_str(), file->fileName.c_str()));
    instanceID = found->second;
    int classID = ReferencedClassID(type);
    Object* target = InstanceIDToObject(instanceID);
    // The class check is skipped when the reference type names no registered class or when the
    // instance ID has no live object. Note that instanceID has already been set even when this
    // check fails.
    if (classID >= 0 && target != nullptr && !target->IsDerivedFrom(classID))
        return Fail(value, field,
                    Format("'%s' is a %s, not a %s", name.c_str(), target->GetClassName().c_str(),
                           ClassIDToName(classID).c_str()));
    return true;
}

bool FieldWriter::Fail(const YAML::Node& node, const std::string& field, const std::string& message)
{
    int line = node.IsDefined() ? node.Mark().line + 1 : 0;
    m_Error = Format("%s:%d: field '%s': %s", m_File.c_str(), line, field.c_str(), message.c_str());
    return false;
}

// No description for a field: it keeps its current bytes (a default-constructed node is a defined null, which
// would empty an array).
static YAML::Node Undescribed()
{
    return YAML::Node(YAML::NodeType::Undefined);
}

// If there is no input, or fewer than size bytes remain, this zero-fills the destination and
// leaves the cursor where it was.
void FieldWriter::Take(void* destination, size_t size, bool haveInput)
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

// With write false, a caller can consume default bytes to move the input cursor without producing
// output.
void FieldWriter::Put(const void* data, size_t size, bool write)
{
    if (write && size > 0)
        m_Out->insert(m_Out->end(), static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
}

// The input cursor rounds up to a multiple of 4, for example 5 to 8 while 8 stays 8. The output is
// padded with zeros until its size is a multiple of 4.
void FieldWriter::AlignBoth(bool haveInput, bool write)
{
    if (haveInput)
        m_InPos = (m_InPos + 3) & ~size_t(3);
    if (write)
        while (m_Out->size() % 4 != 0)
            m_Out->push_back(0);
}

// yaml-cpp conversion exceptions become a "wrong type" failure. The scalar check comes first so
// that maps and lists get their own message.
template <class T> bool FieldWriter::Scalar(const YAML::Node& value, const std::string& field, T& result)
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

bool FieldWriter::Leaf(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write,
                       const std::string& field)
{
    UInt8 bytes[8] = {};
    // Byte sizes outside 1..8 would overflow the local buffer, so such leaves read and write
    // nothing. A value given for one fails below unless it is a float, double or bool.
    size_t size = node.m_ByteSize > 0 && node.m_ByteSize <= 8 ? size_t(node.m_ByteSize) : 0;
    Take(bytes, size, haveInput);
    // An undefined or null value keeps the default bytes taken above.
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
            // A failed conversion and a string of the wrong length both end with the one-character
            // message, which overwrites any earlier one.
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
            bool flag = false;
            // Script booleans are byte fields.
            if (type == "UInt8" && value.IsScalar() && YAML::convert<bool>::decode(value, flag))
                i = flag ? 1 : 0;
            else if (!Scalar(value, field, i))
                return false;
            // Only sizes 1 to 7 reach here, because 8-byte values are handled above, so the shifts
            // stay below 64. For example, a 2-byte signed field allows -32768..32767 and a UInt8
            // allows 0..255.
            bool isUnsigned = type.rfind("UInt", 0) == 0 || type.rfind("unsigned", 0) == 0;
            SInt64 low = isUnsigned ? 0 : -(SInt64(1) << (size * 8 - 1));
            SInt64 high = isUnsigned ? (SInt64(1) << (size * 8)) - 1 : (SInt64(1) << (size * 8 - 1)) - 1;
            if (i < low || i > high)
                return Fail(value, field, "the value is out of range");
            // The low size bytes of the 64-bit value are copied, so on this host -1 in a 2-byte
            // field becomes FF FF.
            std::memcpy(bytes, &i, size); // little-endian host
        }
        else
            return Fail(value, field, "this field cannot be described");
    }
    Put(bytes, size, write);
    return true;
}

int FieldWriter::ReferencedClassID(const std::string& type)
{
    // This strips the five characters "PPtr<" and the closing ">", so "PPtr<MonoScript>" gives
    // "MonoScript".
    std::string name = type.substr(5, type.size() - 6);
    if (!name.empty() && name[0] == '$')
    {
        // A script field: an engine class by name, or a script class (a script behaviour).
        int classID = ClassNameToID(name.substr(1));
        // For "PPtr<$Name>", an unregistered Name falls back to the MonoBehaviour class, so any
        // script object passes the class check in Resolve.
        return classID >= 0 ? classID : ClassNameToID("MonoBehaviour");
    }
    return ClassNameToID(name);
}

bool FieldWriter::PPtrField(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write,
                            const std::string& field)
{
    SInt32 pair[2];
    // Both words of the reference are read from the defaults, so an undescribed reference keeps
    // them unchanged.
    Take(pair, sizeof(pair), haveInput);
    if (value.IsDefined())
    {
        // Any description clears both words. A null value therefore writes an empty reference, and
        // a name writes only its instance ID in the first word.
        pair[0] = 0;
        pair[1] = 0;
        // A raw instance ID until the write converts it.
        if (!value.IsNull() && !Resolve(value, node.m_Type, field, pair[0]))
            return false;
    }
    Put(pair, sizeof(pair), write);
    return true;
}

bool FieldWriter::Text(const YAML::Node& value, const std::string& field, std::string& text)
{
    if (value.IsScalar())
    {
        text = value.as<std::string>();
        return true;
    }
    // A map must have exactly the one key "file"; the file is read in binary mode so its bytes are
    // kept as they are.
    if (!value.IsMap() || value.size() != 1 || !value["file"] || !value["file"].IsScalar())
        return Fail(value, field, "a text or { file: path } is expected");
    std::filesystem::path path;
    std::string reason;
    if (!ContentFilePath(*m_Scope.file, value["file"].as<std::string>(), path, reason))
        return Fail(value["file"], field, reason);
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return Fail(value["file"], field, Format("cannot read '%s'", path.string().c_str()));
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    text = bytes.str();
    return true;
}

bool FieldWriter::Box(const YAML::Node& value, const std::string& field, float* boxMin, float* boxMax)
{
    for (const char* key : {"min", "max"})
    {
        const YAML::Node corner = value.IsMap() ? value[key] : YAML::Node();
        if (!corner.IsDefined() || !corner.IsSequence() || corner.size() != 3)
            return Fail(corner.IsDefined() ? corner : value, field,
                        Format("'%s' must be a list of three numbers", key));
        // key[1] is 'i' only for "min", so this picks the output array.
        float* out = key[1] == 'i' ? boxMin : boxMax;
        for (size_t i = 0; i < 3; ++i)
            if (!Scalar(corner[i], field, out[i]))
                return false;
    }
    return true;
}

bool FieldWriter::IndexList(const YAML::Node& value, const std::string& field, std::vector<int>& out)
{
    // A missing or null list adds nothing. Numbers are appended, so out is not cleared first.
    if (!value.IsDefined() || value.IsNull())
        return true;
    if (!value.IsSequence())
        return Fail(value, field, "a list of object numbers is expected");
    for (const YAML::Node& item : value)
    {
        int number = 0;
        if (!Scalar(item, field, number))
            return false;
        out.push_back(number);
    }
    return true;
}

bool FieldWriter::OcclusionBlock(const YAML::Node& value, const std::string& field, std::vector<uint8_t>& block)
{
    // All keys are checked before anything is built, so an unknown key or a non-list fails before
    // any partial block exists.
    for (YAML::const_iterator it = value.begin(); it != value.end(); ++it)
    {
        const std::string key = it->first.as<std::string>();
        if (key != "objects" && key != "gates" && key != "cells")
            return Fail(it->first, field, Format("an occlusion block has no '%s'", key.c_str()));
        if (!it->second.IsSequence())
            return Fail(it->second, field, Format("'%s' must be a list", key.c_str()));
    }
    Occlusion::Writer writer;
    float boxMin[3];
    float boxMax[3];
    // Objects and gates are added before any cell, so the counts used to check cells below are
    // final.
    for (const char* list : {"objects", "gates"})
        for (const YAML::Node& entry : value[list])
        {
            int index = 0;
            if (!entry.IsMap() || !entry["index"])
                return Fail(entry, field, "an occlusion object or gate needs an 'index'");
            if (!Scalar(entry["index"], field, index) || !Box(entry, field, boxMin, boxMax))
                return false;
            // Only "objects" starts with 'o'.
            if (list[0] == 'o')
                writer.AddObject(index, boxMin, boxMax);
            else
                writer.AddGate(index, boxMin, boxMax);
        }
    for (const YAML::Node& cell : value["cells"])
    {
        std::vector<int> visible;
        std::vector<std::vector<int>> hidden;
        if (!Box(cell, field, boxMin, boxMax) || !IndexList(cell["visible"], field, visible))
            return false;
        const YAML::Node byGate = cell["hidden"];
        if (byGate.IsDefined() && !byGate.IsSequence())
            return Fail(byGate, field, "'hidden' must be a list per gate");
        if (byGate.IsDefined())
            for (const YAML::Node& gate : byGate)
            {
                hidden.emplace_back();
                if (!IndexList(gate, field, hidden.back()))
                    return false;
            }
        // A cell may list fewer gates than the block has, but not more.
        if (int(hidden.size()) > writer.GetGateCount())
            return Fail(byGate, field, "'hidden' lists more gates than the block has");
        for (const std::vector<int>* objects : {&visible})
            for (int number : *objects)
                if (number < 0 || number >= writer.GetObjectCount())
                    return Fail(cell, field, Format("object %d is not in the block", number));
        for (const std::vector<int>& objects : hidden)
            for (int number : objects)
                if (number < 0 || number >= writer.GetObjectCount())
                    return Fail(cell, field, Format("object %d is not in the block", number));
        writer.AddCell(boxMin, boxMax, visible, hidden);
    }
    block = writer.Write();
    return true;
}

bool FieldWriter::ArrayField(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write,
                             const std::string& field, const std::string& elementClass)
{
    // The array node must have exactly two children: the count and the element type, which is the
    // last child.
    if (node.m_Children.size() != 2)
        return Fail(value, field, "unsupported array layout");
    const TypeTree& element = node.m_Children.back();
    SInt32 count = 0;
    Take(&count, 4, haveInput);
    // A negative count, or one larger than the bytes left, is treated as 0. For example, with 100
    // bytes in and the cursor at 40, a count of 70 exceeds 60 and becomes 0.
    if (count < 0 || (haveInput && size_t(count) > m_InSize - std::min(m_InSize, m_InPos)))
        count = 0;
    // An undescribed array copies its default count and every default element.
    if (!value.IsDefined())
    {
        Put(&count, 4, write);
        for (SInt32 i = 0; i < count; ++i)
            if (!Emit(element, Undescribed(), haveInput, write, field))
                return false;
        return true;
    }
    if (value.IsSequence() && element.m_Type == "Generic Mono")
    {
        // Script class elements: each described element merges over the default element at its index; errors
        // name the element's class.
        TypeTree named = element;
        if (!elementClass.empty())
            named.m_Type = elementClass;
        // The described length wins. Element i starts from default element i only while i is
        // within the default count; later elements start from zeros.
        SInt32 size = SInt32(value.size());
        Put(&size, 4, write);
        for (SInt32 i = 0; i < size; ++i)
            if (!Emit(named, value[size_t(i)], haveInput && i < count, write, field))
                return false;
        // Surplus default elements are consumed but not written, so the input cursor ends past the
        // default array.
        for (SInt32 i = size; i < count; ++i)
            if (!Emit(named, Undescribed(), haveInput, false, field))
                return false;
        return true;
    }
    // Skip the default elements, then write the described ones.
    for (SInt32 i = 0; i < count; ++i)
        if (!Emit(element, Undescribed(), haveInput, false, field))
            return false;
    // Text is written as a 4-byte length followed by its bytes, with no terminator.
    if (element.m_Type == "char" && (value.IsScalar() || value.IsMap()))
    {
        std::string text;
        if (!Text(value, field, text))
            return false;
        SInt32 size = SInt32(text.size());
        Put(&size, 4, write);
        Put(text.data(), text.size(), write);
        return true;
    }
    if (element.m_Type == "UInt8" && value.IsMap())
    {
        std::vector<uint8_t> block;
        // A map whose only key is "file" means raw file bytes. Any other map is treated as an
        // occlusion block, which rejects unknown keys.
        if (value.size() == 1 && value["file"])
        {
            // A file's bytes.
            std::string bytes;
            if (!Text(value, field, bytes))
                return false;
            block.assign(bytes.begin(), bytes.end());
        }
        else if (!OcclusionBlock(value, field, block))
            return false;
        SInt32 size = SInt32(block.size());
        Put(&size, 4, write);
        Put(block.data(), block.size(), write);
        return true;
    }
    // An explicit null empties the array, which is why Undescribed passes an undefined node
    // instead.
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

bool FieldWriter::Emit(const TypeTree& node, const YAML::Node& value, bool haveInput, bool write,
                       const std::string& field)
{
    bool ok = true;
    // Arrays are checked first and references second, before the childless test. A node whose only
    // child is an array is a wrapper, and its type name is passed on for messages.
    if (node.m_IsArray)
        ok = ArrayField(node, value, haveInput, write, field);
    else if (node.m_Type.rfind("PPtr<", 0) == 0)
        ok = PPtrField(node, value, haveInput, write, field);
    else if (node.m_Children.empty())
        ok = Leaf(node, value, haveInput, write, field);
    else if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
    {
        const TypeTree& array = node.m_Children.front();
        ok = ArrayField(array, value, haveInput, write, field, node.m_Type);
        if (ok && (array.m_MetaFlag & kAlignBytesFlag) != 0)
            AlignBoth(haveInput, write);
    }
    else if (value.IsDefined() && value.IsSequence() && (node.m_Type == "Vector3f" || node.m_Type == "Quaternionf"))
    {
        // A vector or rotation may be a flow list of its components in order: [x, y, z] or [x, y, z, w].
        if (value.size() != node.m_Children.size())
            return Fail(value, field,
                        Format("a list of %d numbers or a map of the fields of %s is expected",
                               int(node.m_Children.size()), node.m_Type.c_str()));
        YAML::Node components(YAML::NodeType::Map);
        size_t index = 0;
        for (const TypeTree& child : node.m_Children)
            components[child.m_Name] = value[index++];
        components.SetStyle(YAML::EmitterStyle::Flow);
        return Emit(node, components, haveInput, write, field);
    }
    else if (value.IsDefined() && value.IsSequence() && node.m_Type == "ColorRGBA" && node.m_Children.size() == 1 &&
             node.m_Children.front().m_Name == "rgba")
    {
        // A byte colour may be a flow list of its bytes: [r, g, b, a], r in the word's lowest byte.
        if (value.size() != 4)
            return Fail(value, field, "a list of 4 bytes [r, g, b, a] or { rgba: word } is expected");
        // Each byte is shifted into place, so [255, 128, 0, 255] packs to 0xFF0080FF with red in
        // the lowest byte.
        UInt32 word = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            int byte = -1;
            if (!value[i].IsScalar() || !YAML::convert<int>::decode(value[i], byte) || byte < 0 || byte > 255)
                return Fail(value[i], field, "a colour byte is a whole number from 0 to 255");
            word |= UInt32(byte) << (8 * i);
        }
        YAML::Node packed(YAML::NodeType::Map);
        packed["rgba"] = word;
        packed.SetStyle(YAML::EmitterStyle::Flow);
        return Emit(node, packed, haveInput, write, field);
    }
    else
    {
        if (value.IsDefined() && !value.IsNull())
        {
            if (!value.IsMap())
                return Fail(value, field, Format("a map of the fields of %s is expected", node.m_Type.c_str()));
            // Every key must match a child's current name or one of its old names before anything
            // is emitted.
            for (YAML::const_iterator it = value.begin(); it != value.end(); ++it)
            {
                std::string key = it->first.as<std::string>();
                bool known = false;
                for (const TypeTree& child : node.m_Children)
                {
                    const std::list<std::string> oldNames = GetFieldRenames(node.m_Type.c_str(), child.m_Name.c_str());
                    known = known || child.m_Name == key ||
                            std::find(oldNames.begin(), oldNames.end(), key) != oldNames.end();
                }
                if (!known)
                    return Fail(it->first, key, Format("%s has no such field", node.m_Type.c_str()));
            }
        }
        for (const TypeTree& child : node.m_Children)
        {
            // A field may be written under an old name of the class.
            std::string key = child.m_Name;
            // If the current name is absent, the last listed old name that is present is used.
            if (value.IsDefined() && value.IsMap() && !value[key].IsDefined())
                for (const std::string& oldName : GetFieldRenames(node.m_Type.c_str(), child.m_Name.c_str()))
                    if (value[oldName].IsDefined())
                        key = oldName;
            // A null or non-map value gives every child an undefined node, so every child keeps
            // its default.
            YAML::Node childValue = value.IsDefined() && value.IsMap() ? value[key] : Undescribed();
            // Nested fields are joined with dots, for example "m_Bounds.m_Center"; top-level
            // fields keep their bare names.
            std::string childField = field == node.m_Type ? child.m_Name : field + "." + child.m_Name;
            if (!Emit(child, childValue, haveInput, write, childField))
                return false;
        }
    }
    // A node's own alignment is applied after its contents, to both the input and the output
    // cursor.
    if (ok && (node.m_MetaFlag & kAlignBytesFlag) != 0)
        AlignBoth(haveInput, write);
    return ok;
}
