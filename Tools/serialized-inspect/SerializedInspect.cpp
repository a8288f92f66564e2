/*
 * Implements the inspector. It parses its arguments, registers the engine's classes plus any the
 * caller adds, opens the serialized file, and prints the header words, metadata counts, object
 * table and external references. Registration comes first, so class IDs can be resolved to names
 * and factories. With --fields and a file that is not byte-swapped, each live object whose class
 * has a factory is instantiated only to generate its type tree; FieldPrinter then walks the
 * object's stored bytes along that tree.
 */
#include "Tools/serialized-inspect/SerializedInspect.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Longer arrays print only their first 16 elements and a "..." line, but every element is still
// read so the cursor stays correct.
const int kMaxPrintedElements = 16;

// Sends engine log text to stderr, keeping it apart from the report on stdout.
void PrintConsole(LogType, const char* text, void*)
{
    std::fputs(text, stderr);
}

// Header words are read big-endian whatever the byte order of the data.
UInt32 BigEndian32(const UInt8* bytes)
{
    return UInt32(bytes[0]) << 24 | UInt32(bytes[1]) << 16 | UInt32(bytes[2]) << 8 | UInt32(bytes[3]);
}

// Reads an object's bytes field by field as its type tree lays them out.
class FieldPrinter
{
public:
    FieldPrinter(const std::vector<UInt8>& bytes)
        : m_Bytes(bytes)
    {
    }

    // Answers false once the data ends early, after printing a marker, and every caller then
    // stops. When print is false, fields are read without printing, so array elements past the
    // limit still advance the cursor.
    bool Print(const TypeTree& node, int depth, bool print)
    {
        // A string is a 4-byte length followed by that many bytes, read here instead of walking
        // its single child; alignment of both the node and the child is applied afterward.
        if (node.m_Type == "string" && node.m_Children.size() == 1)
        {
            UInt32 count = 0;
            if (!Read(&count, 4) || count > Remaining())
                return Fail(node, depth);
            std::string text(reinterpret_cast<const char*>(m_Bytes.data() + m_Cursor), count);
            m_Cursor += count;
            if (print)
                Line(depth, node, "\"" + text + "\"");
            AlignAfter(node);
            AlignAfter(node.m_Children.front());
            return true;
        }
        if (node.m_IsArray != 0 && node.m_Children.size() == 2)
        {
            SInt32 count = 0;
            if (!Read(&count, 4) || count < 0)
                return Fail(node, depth);
            const TypeTree& element = node.m_Children.back();
            // A count of 1000 with 10 bytes left fails at once for an element needing bytes,
            // instead of reading element by element until the data runs out.
            if (size_t(count) > Remaining() && MinimumByteSize(element) > 0)
                return Fail(node, depth);
            if (print)
                Line(depth, node, "[" + std::to_string(count) + "]");
            for (SInt32 i = 0; i < count; ++i)
                if (!Print(element, depth + 1, print && i < kMaxPrintedElements))
                    return false;
            if (print && count > kMaxPrintedElements)
                Line(depth + 1, node, "...");
            AlignAfter(node);
            return true;
        }
        if (node.m_Children.empty())
        {
            // Leaves of size 0 or larger than 8 bytes are skipped without reading, so the cursor
            // does not move for them.
            if (node.m_ByteSize <= 0 || node.m_ByteSize > 8)
                return true;
            UInt8 raw[8] = {0};
            if (!Read(raw, size_t(node.m_ByteSize)))
                return Fail(node, depth);
            if (print)
                Line(depth, node, FormatLeaf(node, raw));
            AlignAfter(node);
            return true;
        }
        // The root gets no line of its own; PrintFields prints the object heading instead.
        if (print && depth > 0)
            Line(depth, node, "");
        for (const TypeTree& child : node.m_Children)
            if (!Print(child, depth + 1, print))
                return false;
        AlignAfter(node);
        return true;
    }

    size_t Consumed() const { return m_Cursor; }

private:
    size_t Remaining() const { return m_Bytes.size() - m_Cursor; }
    bool Read(void* destination, size_t size)
    {
        if (size > Remaining())
            return false;
        std::memcpy(destination, m_Bytes.data() + m_Cursor, size);
        m_Cursor += size;
        return true;
    }
    void AlignAfter(const TypeTree& node)
    {
        // Rounds the cursor up to a multiple of 4 (5 becomes 8) but never past the end of the
        // bytes.
        if ((node.m_MetaFlag & kAlignBytesFlag) != 0)
            m_Cursor = std::min(m_Bytes.size(), (m_Cursor + 3) & ~size_t(3));
    }
    bool Fail(const TypeTree& node, int depth)
    {
        Line(depth, node, "<data ends early>");
        return false;
    }
    static void Line(int depth, const TypeTree& node, const std::string& value)
    {
        // Indents two spaces per depth through the %*s width, and leaves out " = " when there is
        // no value.
        std::printf("%*s%s %s%s%s\n", depth * 2, "", node.m_Type.c_str(), node.m_Name.c_str(),
                    value.empty() ? "" : " = ", value.c_str());
    }
    static std::string FormatLeaf(const TypeTree& node, const UInt8* raw)
    {
        const std::string& type = node.m_Type;
        char text[64];
        if (type == "float")
        {
            float value;
            std::memcpy(&value, raw, 4);
            std::snprintf(text, sizeof(text), "%g", double(value));
        }
        else if (type == "double")
        {
            double value;
            std::memcpy(&value, raw, 8);
            std::snprintf(text, sizeof(text), "%g", value);
        }
        else if (type == "bool")
            std::snprintf(text, sizeof(text), "%s", raw[0] != 0 ? "true" : "false");
        else
        {
            UInt64 value = 0;
            std::memcpy(&value, raw, size_t(node.m_ByteSize));
            // Signed types are sign-extended from their byte size by shifting left and then
            // arithmetically right, so a 1-byte 0xFF prints -1; "char" counts as signed, and all
            // other types print unsigned.
            bool isSigned = type == "int" || type == "SInt8" || type == "SInt16" || type == "SInt32" ||
                            type == "SInt64" || type == "char";
            if (isSigned)
            {
                int shift = 64 - 8 * node.m_ByteSize;
                SInt64 signedValue = SInt64(value << shift) >> shift;
                std::snprintf(text, sizeof(text), "%" PRId64, signedValue);
            }
            else
                std::snprintf(text, sizeof(text), "%" PRIu64, value);
        }
        return text;
    }

    const std::vector<UInt8>& m_Bytes;
    size_t m_Cursor = 0;
};

void RegisterClasses(void (*registerMoreClasses)())
{
    RegisterAllClasses();
    if (registerMoreClasses != nullptr)
        registerMoreClasses();
    InitializeClassRegistry();
}

void PrintFields(SerializedFile& file, const ObjectRecord& record)
{
    // Classes without a factory cannot produce a type tree, so they are skipped without even a
    // heading line.
    const ClassRecord* classRecord = ClassIDToClassRecord(record.classID);
    if (classRecord == nullptr || classRecord->factory == nullptr)
        return;
    // The temporary object only supplies the type tree and is destroyed before the bytes are read.
    Object* object = ProduceObject(record.classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return;
    TypeTree tree;
    GenerateTypeTree(*object, tree, 0);
    Object::DestroyLocked(object);

    std::vector<UInt8> bytes(record.byteSize);
    // With a size of 0 nothing is read, and the walk fails at the first field that needs bytes.
    if (!bytes.empty())
        ReadFromCacheReader(*file.GetReader(), bytes.data(), record.byteStart, bytes.size());
    std::printf("object %d (%s):\n", int(record.pathID), classRecord->className.c_str());
    FieldPrinter printer(bytes);
    // The count line appears only when the walk succeeded but left bytes unread; a failed walk has
    // already printed its marker.
    if (printer.Print(tree, 0, true) && printer.Consumed() != bytes.size())
        std::printf("  <%zu of %zu bytes read>\n", printer.Consumed(), bytes.size());
}

int Usage()
{
    std::fprintf(stderr, "usage: serialized-inspect [--fields] <file>\n");
    return 2;
}
} // namespace

int SerializedInspectMain(int argc, char** argv, void (*registerMoreClasses)())
{
    bool fields = false;
    std::string path;
    // --fields may appear anywhere, with exactly one path not starting with '-'; a second path or
    // any other option gives the usage message.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--fields") == 0)
            fields = true;
        else if (path.empty() && argv[i][0] != '-')
            path = argv[i];
        else
            return Usage();
    }
    if (path.empty())
        return Usage();

    SetConsoleHook(&PrintConsole, nullptr);
    RegisterClasses(registerMoreClasses);
    RegisterBuiltinTypeRenames();

    if (!FileExists(path))
    {
        std::fprintf(stderr, "Could not open file %s for read\n", path.c_str());
        return 1;
    }
    SerializedFile file;
    if (!file.OpenFile(path, nullptr, SerializedFile::kFileCacheBlockSize, SerializedFile::kFileCacheBlockCount, 0))
    {
        std::fprintf(stderr, "'%s' is not a readable serialized file.\n", path.c_str());
        return 1;
    }

    UInt8 header[kSerializedFileHeaderSize] = {0};
    ReadFromCacheReader(*file.GetReader(), header, 0, sizeof(header));
    // Bytes 8..11 hold the version; version 9 also stores a data offset at byte 12 and an
    // endianness byte.
    UInt32 version = BigEndian32(header + 8);
    std::printf("header:\n  metadata size %u\n  file size %u\n  version %u\n", BigEndian32(header),
                BigEndian32(header + 4), version);
    if (version == 9)
        std::printf("  data offset %u\n  endianness %u\n", BigEndian32(header + 12),
                    unsigned(header[kSerializedFileHeaderByteOrderOffset]));
    std::printf("metadata:\n  byte order %s\n  target platform %u\n  objects %zu\n  externals %zu\n",
                file.IsSwapped() ? "big-endian" : "little-endian", unsigned(file.GetTargetPlatform()),
                file.GetObjectCount(), file.GetExternalCount());

    std::vector<ObjectRecord> records;
    std::printf("objects:\n  %10s %6s %-24s %10s %10s\n", "path ID", "class", "name", "offset", "size");
    file.GetAllRecords(records);
    for (const ObjectRecord& record : records)
        std::printf("  %10d %6d %-24s %10u %10u%s\n", int(record.pathID), int(record.classID),
                    ClassIDToName(record.classID).c_str(), record.byteStart, record.byteSize,
                    record.isDestroyed != 0 ? " destroyed" : "");
    std::printf("externals:\n");
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
    {
        const ExternalFileRef& external = file.GetExternal(i);
        std::printf("  %zu: \"%s\" type %d\n", i + 1, external.pathName.c_str(), int(external.type));
    }
    // Byte-swapped files are skipped here, since FieldPrinter copies raw bytes in host order
    // without swapping.
    if (fields && !file.IsSwapped())
        for (const ObjectRecord& record : records)
            if (record.isDestroyed == 0)
                PrintFields(file, record);
    return 0;
}
