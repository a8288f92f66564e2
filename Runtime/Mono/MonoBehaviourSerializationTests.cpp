/*
 * Tests the serialization of script fields against script classes from a test assembly. Each test
 * makes MonoBehaviours through the fixture, fills them by calling script methods, and runs them
 * through the binary write, the binary read, reference remapping and type-tree generation. Results
 * are checked through the script's own Describe string and at raw offsets in the written buffer.
 * The fixture owns every object a test makes and destroys them in TearDown. Make must run before
 * m_Script is used, since m_Script->GetClass() is the class of the latest Make.
 */
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/TransferFunctions/CacheWrap.h"
#include "Runtime/Serialize/TransferFunctions/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// A remap functor that records each (instance ID, flags) pair it is asked about and maps `from` to
// `to`. Every other ID maps to itself, so with the defaults of 0 and 0 no ID changes.
class SwapFunctor : public GenerateIDFunctor
{
public:
    SInt32 from = 0;
    SInt32 to = 0;
    std::vector<std::pair<SInt32, TransferMetaFlags>> seen;
    SInt32 RemapID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) override
    {
        // The call is recorded before the answer is given, so `seen` keeps every call in visit
        // order, duplicates included.
        seen.emplace_back(oldInstanceID, metaFlags);
        return oldInstanceID == from ? to : oldInstanceID;
    }
};

class ScriptFieldTest : public testing::Test
{
protected:
    // Behaviours and probes are inserted at the front while scripts are appended, so every
    // behaviour is destroyed before any script.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroyLocked(object);
    }
    // A matching class name reuses the current script, so repeated Make("FieldScript") calls share
    // one MonoScript and one class. A different name builds and rebuilds a new script in the test
    // assembly.
    MonoBehaviour* Make(const char* className)
    {
        if (m_Script == nullptr || m_Script->GetScriptClassName() != className)
        {
            m_Script = ProduceObject<MonoScript>();
            m_Script->Init(className, "VezudTests", "VezudTests.dll");
            m_Script->Rebuild();
            m_Objects.push_back(m_Script);
        }
        MonoBehaviour* behaviour = ProduceObject<MonoBehaviour>();
        behaviour->SetScript(PPtr<MonoScript>(m_Script));
        m_Objects.insert(m_Objects.begin(), behaviour);
        return behaviour;
    }
    static std::string Describe(MonoBehaviour* behaviour)
    {
        // Calls the script's parameterless Describe and converts the returned managed string; no
        // exception slot is passed.
        return MonoStringToCpp(reinterpret_cast<MonoString*>(
            CallScriptMethodByName(behaviour->GetInstance(), "Describe", nullptr, nullptr)));
    }
    MonoScript* m_Script = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(ScriptFieldTest, FieldsRoundTripThroughWriteAndRead)
{
    MonoBehaviour* source = Make("FieldScript");
    Object* texture = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
    m_Objects.insert(m_Objects.begin(), texture);
    // Fill takes one argument, the managed wrapper of the texture probe.
    void* arguments[1] = {GetOrCreateScriptingWrapper(texture)};
    MonoMethod* fill = FindInstanceMethod(m_Script->GetClass(), "Fill");
    MonoObject* exception = nullptr;
    mono_runtime_invoke(fill, source->GetInstance(), arguments, &exception);
    // A managed exception is reported through the out slot rather than thrown, so it has to be
    // checked before Describe.
    ASSERT_EQ(exception, nullptr);
    const std::string expected = "7 True -12 2.5 0.125 h\xc3\xa9llo (1,2,3) Angry C texture 4:deep [1,2,3] "
                                 "[9,8,7,6,5] [a,null,c] [0.5,1.5] 2/4 [11:kid,null] 42 99 5";
    ASSERT_EQ(Describe(source), expected);

    SerializeBuffer buffer;
    WriteObjectToBuffer(*source, buffer);
    MonoBehaviour* copy = Make("FieldScript");
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, buffer.data(), buffer.size()));
    // Private, static, read-only and non-serialized fields keep their own values; a null string in an array
    // reads back empty; the list has exactly its elements; a null array element was created on writing.
    EXPECT_EQ(Describe(copy), "7 True -12 2.5 0.125 h\xc3\xa9llo (1,2,3) Angry C texture 4:deep [1,2,3] "
                              "[9,8,7,6,5] [a,,c] [0.5,1.5] 2/2 [11:kid,0:] 42 0 0");

    // Written again, the copy gives the same bytes.
    SerializeBuffer again;
    WriteObjectToBuffer(*copy, again);
    EXPECT_EQ(again, buffer);
}

TEST_F(ScriptFieldTest, LayoutAlignsBytesAndStartsWithTheEngineRows)
{
    MonoBehaviour* behaviour = Make("FieldScript");
    SerializeBuffer buffer;
    WriteObjectToBuffer(*behaviour, buffer);
    // m_GameObject (8), m_Enabled + align (4), m_Script (8), m_Name (4), baseValue (4), flag + align (4), count.
    ASSERT_GE(buffer.size(), 36u);
    // Working through the listed sizes: 8 + 4 puts m_Script at byte 12, and its first four bytes
    // hold the script's instance ID. Then 12 + 8 + 4 = 24 ends m_Name and baseValue fills bytes 24
    // to 27.
    SInt32 scriptID;
    std::memcpy(&scriptID, &buffer[12], 4);
    EXPECT_EQ(scriptID, m_Script->GetInstanceID());
    // The flag is false on a fresh object, so byte 28 and its three alignment bytes (29 to 31) are
    // all zero.
    EXPECT_EQ(buffer[28], 0u);
    EXPECT_EQ(buffer[29], 0u);
    EXPECT_EQ(buffer[30], 0u);
    EXPECT_EQ(buffer[31], 0u);

    // Without a script object the object ends after m_Name.
    MonoBehaviour* bare = ProduceObject<MonoBehaviour>();
    m_Objects.insert(m_Objects.begin(), bare);
    SerializeBuffer engineRows;
    WriteObjectToBuffer(*bare, engineRows);
    // 24 = 8 + 4 + 8 + 4, the engine rows alone.
    EXPECT_EQ(engineRows.size(), 24u);
}

TEST_F(ScriptFieldTest, DamagedCountsReadAsEmptyAndMarkTheReader)
{
    MonoBehaviour* source = Make("FieldScript");
    SerializeBuffer buffer;
    WriteObjectToBuffer(*source, buffer);
    // The first array count follows the fixed fields; find it by writing a known array.
    MonoBehaviour* probe = Make("FieldScript");
    MonoClassField* numbers = mono_class_get_field_from_name(m_Script->GetClass(), "numbers");
    // Sets one element to a value that cannot occur elsewhere in a fresh object, so the word
    // before it is the count.
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), 1);
    mono_array_set(array, int, 0, 0x5A5A5A5A);
    mono_field_set_value(probe->GetInstance(), numbers, array);
    SerializeBuffer marked;
    WriteObjectToBuffer(*probe, marked);
    size_t countAt = 0;
    // Steps by 4, relying on the aligned layout. Source and probe are both fresh FieldScripts with
    // equal fields before `numbers`, so the count's offset found here also holds in `buffer`.
    for (size_t i = 0; i + 8 <= marked.size(); i += 4)
    {
        SInt32 word;
        std::memcpy(&word, &marked[i + 4], 4);
        if (word == 0x5A5A5A5A)
        {
            countAt = i;
            break;
        }
    }
    // Offset 0 lies inside the engine rows, so 0 means the marker was not found.
    ASSERT_NE(countAt, 0u);
    // One count is negative and one is far beyond the bytes left. Each must fail the read yet
    // leave `numbers` as a non-null, empty array.
    for (SInt32 bad : {-1, 0x7FFFFFFF})
    {
        SerializeBuffer damaged = buffer;
        std::memcpy(&damaged[countAt], &bad, 4);
        MonoBehaviour* copy = Make("FieldScript");
        EXPECT_FALSE(ReadObjectFromBuffer(*copy, damaged.data(), damaged.size())) << bad;
        MonoArray* read = nullptr;
        mono_field_get_value(copy->GetInstance(), numbers, &read);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(mono_array_length(read), 0u);
    }
}

// A field, a list and an array of a short-based enumeration: each is reported and left as it was (the list is
// not created); only "after" is written.
TEST_F(ScriptFieldTest, UnsupportedEnumIsReportedAndSkipped)
{
    MonoBehaviour* behaviour = Make("BadEnumScript");
    LogCapture log;
    SerializeBuffer buffer;
    WriteObjectToBuffer(*behaviour, buffer);
    // 24 bytes of engine rows plus 4 for "after": 28.
    EXPECT_EQ(buffer.size(), 28u);
    MonoBehaviour* copy = Make("BadEnumScript");
    EXPECT_TRUE(ReadObjectFromBuffer(*copy, buffer.data(), buffer.size()));
    SwapFunctor functor;
    // Write-back is on, so remapping is checked alongside writing and reading: it reports the
    // fields too and creates nothing.
    ReferenceRemapTransfer remap(functor, true, kNoTransferInstructionFlags);
    copy->RemapReferences(remap);
    for (const char* field : {"wide", "wideList", "wideArray"})
        EXPECT_TRUE(log.Contains(std::string("Unsupported enum type: ") + field)) << field;
    // Checking both objects shows that neither writing nor reading/remapping creates the list or
    // the array.
    for (MonoBehaviour* script : {behaviour, copy})
        for (const char* field : {"wideList", "wideArray"})
        {
            MonoObject* value = nullptr;
            mono_field_get_value(script->GetInstance(), mono_class_get_field_from_name(m_Script->GetClass(), field),
                                 &value);
            EXPECT_EQ(value, nullptr) << field;
        }
}
} // namespace

namespace
{
// Searches only the direct children and returns the first match by name, or null.
const TypeTree* Child(const TypeTree& tree, const char* name)
{
    for (const TypeTree& child : tree.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

TEST_F(ScriptFieldTest, TypeTreeListsTheEngineRowsThenTheScriptFields)
{
    MonoBehaviour* behaviour = Make("FieldScript");
    TypeTree tree;
    GenerateTypeTree(*behaviour, tree, 0);
    EXPECT_EQ(tree.m_Type, "MonoBehaviour");
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    // Engine rows come first, then script fields in declaration order.
    const std::vector<std::string> expected = {"m_GameObject", "m_Enabled", "m_Script", "m_Name",  "baseValue", "flag",
                                               "count",        "speed",     "precise",  "title",   "position",  "mood",
                                               "tiny",         "texture",   "nested",   "numbers", "bytes",     "names",
                                               "weights",      "children",  "hidden"};
    EXPECT_EQ(names, expected);
    struct Case
    {
        const char* name;
        const char* type;
        UInt32 flags;
    };
    const Case cases[] = {{"flag", "UInt8", 0x900},        {"count", "int", 0x800},
                          {"position", "Vector3f", 0x800}, {"texture", "PPtr<$Texture>", 0x800},
                          {"nested", "Nested", 0x800},     {"numbers", "vector", 0x800},
                          {"children", "Nested", 0x800},   {"tiny", "UInt8", 0x800}};
    for (const Case& c : cases)
    {
        const TypeTree* node = Child(tree, c.name);
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(node->m_Type, c.type) << c.name;
        // Only the low twelve bits of the meta flags are compared.
        EXPECT_EQ(node->m_MetaFlag & 0xFFF, c.flags) << c.name;
    }
    const TypeTree& numbers = *Child(tree, "numbers");
    // An array field has a single child, "Array", whose "data" node describes one element.
    ASSERT_EQ(numbers.m_Children.size(), 1u);
    EXPECT_EQ(Child(*Child(numbers, "Array"), "data")->m_Type, "int");
    // The field node is named by its class ("Nested"), while the element node of an array of that
    // class has the type "Generic Mono".
    EXPECT_EQ(Child(*Child(*Child(tree, "children"), "Array"), "data")->m_Type, "Generic Mono");
}
} // namespace

namespace
{

TEST_F(ScriptFieldTest, RemapVisitsScriptReferencesAndStoresThemOnWriteBack)
{
    MonoBehaviour* behaviour = Make("FieldScript");
    Object* first = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
    Object* second = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
    m_Objects.insert(m_Objects.begin(), {first, second});
    MonoClassField* texture = mono_class_get_field_from_name(m_Script->GetClass(), "texture");
    mono_field_set_value(behaviour->GetInstance(), texture, GetOrCreateScriptingWrapper(first));

    SwapFunctor functor;
    functor.from = first->GetInstanceID();
    functor.to = second->GetInstanceID();
    // Both passes must report the texture reference marked as a script field. Only the write-back
    // pass stores the swapped ID back into the field.
    for (bool writeBack : {false, true})
    {
        functor.seen.clear();
        ReferenceRemapTransfer transfer(functor, writeBack, kNoTransferInstructionFlags);
        behaviour->RemapReferences(transfer);
        ASSERT_FALSE(functor.seen.empty());
        bool sawTexture = false;
        for (const auto& entry : functor.seen)
            if (entry.first == first->GetInstanceID())
                sawTexture = (entry.second & kScriptField) != 0;
        EXPECT_TRUE(sawTexture);
        MonoObject* value = nullptr;
        mono_field_get_value(behaviour->GetInstance(), texture, &value);
        EXPECT_EQ(GetInstanceIDFromScriptingObject(value),
                  writeBack ? second->GetInstanceID() : first->GetInstanceID());
    }
}
} // namespace

namespace
{
float FloatAt(const SerializeBuffer& buffer, size_t at)
{
    // memcpy reads four bytes at any offset without alignment or aliasing concerns.
    float value;
    std::memcpy(&value, &buffer[at], 4);
    return value;
}

SInt32 WordAt(const SerializeBuffer& buffer, size_t at)
{
    SInt32 value;
    std::memcpy(&value, &buffer[at], 4);
    return value;
}

const TypeTree* ArrayData(const TypeTree& tree, const char* field)
{
    // A missing step yields null, so a chain of calls ends cleanly.
    const TypeTree* node = Child(tree, field);
    const TypeTree* array = node != nullptr ? Child(*node, "Array") : nullptr;
    return array != nullptr ? Child(*array, "data") : nullptr;
}

// Element (row, column) of each matrix holds 10 * row + column plus the matrix's offset. A matrix field, array or
// list lies in the data as the engine's "Matrix4x4f" node lists its elements, row by row, so data laid out by the
// type tree reads back untransposed; and the binary round trip keeps every element in place.
TEST_F(ScriptFieldTest, MatrixFieldsArraysAndListsAreRowByRow)
{
    MonoBehaviour* source = Make("MatrixScript");
    CallScriptMethodByName(source->GetInstance(), "Fill", nullptr, nullptr);
    const std::string expected = Describe(source);
    // Confirms Describe prints the first row as 0,1,2,3, so its text runs row by row.
    ASSERT_EQ(expected.substr(0, 23), "0,1,2,3;10,11,12,13;20,");

    SerializeBuffer buffer;
    WriteObjectToBuffer(*source, buffer);
    // Engine rows (24 bytes), the field, then the array and the list: each a count and sixteen floats per element.
    ASSERT_EQ(buffer.size(), 24u + 64 + (4 + 128) + (4 + 64));
    // The array count sits at 24 + 64 = 88 with elements at 92 and 156. The list count is at 156 +
    // 64 = 220 with its element at 224.
    EXPECT_EQ(WordAt(buffer, 88), 2);
    EXPECT_EQ(WordAt(buffer, 220), 1);
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    struct Case
    {
        const TypeTree* node;
        size_t at;
        float offset;
    };
    const Case cases[] = {{Child(tree, "single"), 24, 0},
                          {ArrayData(tree, "matrices"), 92, 100},
                          {ArrayData(tree, "matrices"), 156, 200},
                          {ArrayData(tree, "matrixList"), 224, 300}};
    for (const Case& c : cases)
    {
        ASSERT_NE(c.node, nullptr) << c.offset;
        EXPECT_EQ(c.node->m_Type, "Matrix4x4f") << c.offset;
        ASSERT_EQ(c.node->m_Children.size(), 16u) << c.offset;
        size_t at = c.at;
        for (const TypeTree& element : c.node->m_Children)
        {
            const std::string& name = element.m_Name; // "e" row column
            // For example, node "e12" in the first array element gives 10 × 1 + 2 + 100 = 112.
            EXPECT_EQ(FloatAt(buffer, at), c.offset + float(10 * (name[1] - '0') + (name[2] - '0')))
                << c.offset << " " << name;
            at += 4;
        }
    }

    MonoBehaviour* copy = Make("MatrixScript");
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, buffer.data(), buffer.size()));
    EXPECT_EQ(Describe(copy), expected);
}

// Byte- and int-based enumerations as bytes and ints, engine objects as instance IDs (0 for null), and a chain of
// nested arrays: the array held at depth 8 is left out, the rest of that element's fields are not.
TEST_F(ScriptFieldTest, EnumAndReferenceArraysAndTheNestingLimit)
{
    MonoBehaviour* source = Make("ArrayKindsScript");
    Object* texture = MonoTestHost::ProduceProbe(MonoTestHost::kTextureClassID);
    m_Objects.insert(m_Objects.begin(), texture);
    void* arguments[1] = {GetOrCreateScriptingWrapper(texture)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(FindInstanceMethod(m_Script->GetClass(), "Fill"), source->GetInstance(), arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_EQ(Describe(source),
              "[C,A] [Angry,Calm,Angry] 2 texture none 0:100 1:101 2:102 3:103 4:104 5:105 6:106 7:107 8:108 9:109 5");

    SerializeBuffer buffer;
    WriteObjectToBuffer(*source, buffer);
    ASSERT_GT(buffer.size(), 68u);
    EXPECT_EQ(WordAt(buffer, 24), 2);
    // The word at 28 packs both one-byte elements plus two zero padding bytes, which keeps the
    // next array aligned at 32.
    EXPECT_EQ(WordAt(buffer, 28), 2); // C, A and two bytes of alignment
    // From byte 32: the moods count (3) and its three ints, the textures count (2) with the
    // probe's ID and 0 for the null entry, then two zero words.
    const SInt32 words[] = {3, 1, 0, 1, 2, texture->GetInstanceID(), 0, 0, 0};
    for (size_t i = 0; i < std::size(words); ++i)
        EXPECT_EQ(WordAt(buffer, 32 + 4 * i), words[i]) << i;

    MonoBehaviour* copy = Make("ArrayKindsScript");
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, buffer.data(), buffer.size()));
    // The chain reads back only elements 0 to 7, while the trailing 5 after them is still read.
    EXPECT_EQ(Describe(copy), "[C,A] [Angry,Calm,Angry] 2 texture none 0:100 1:101 2:102 3:103 4:104 5:105 6:106 "
                              "7:107 5");

    // The type tree describes the same elements and stops at the same depth.
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    struct Case
    {
        const char* field;
        const char* data;
    };
    const Case cases[] = {{"tinies", "UInt8"}, {"moods", "int"}, {"textures", "PPtr<$Texture>"}};
    for (const Case& c : cases)
    {
        const TypeTree* data = ArrayData(tree, c.field);
        ASSERT_NE(data, nullptr) << c.field;
        EXPECT_EQ(data->m_Type, c.data) << c.field;
    }
    int levels = 0;
    for (const TypeTree* node = ArrayData(tree, "chain"); node != nullptr; node = ArrayData(*node, "kids"))
    {
        EXPECT_EQ(node->m_Type, "Generic Mono");
        EXPECT_NE(Child(*node, "after"), nullptr) << levels;
        ++levels;
    }
    // Eight element levels, matching the eight elements read back, and each still lists "after".
    EXPECT_EQ(levels, 8);
}

// Remapping with write-back gives a null reference array an empty array; plain and nested arrays stay null.
TEST_F(ScriptFieldTest, RemapGivesANullReferenceArrayAnEmptyOne)
{
    for (bool writeBack : {false, true})
    {
        MonoBehaviour* behaviour = Make("ArrayKindsScript");
        SwapFunctor functor;
        ReferenceRemapTransfer transfer(functor, writeBack, kNoTransferInstructionFlags);
        behaviour->RemapReferences(transfer);
        // Only the third token changes: null becomes an empty array when write-back is on.
        EXPECT_EQ(Describe(behaviour), writeBack ? "null null 0  0" : "null null null  0");
    }
}
} // namespace

namespace
{
// Makes a test class the serializer's GUI style class for one test.
class StyleClassOverride
{
public:
    // Changes the manager's shared class table through a const_cast. The destructor restores the
    // saved class even when an ASSERT leaves the test early.
    explicit StyleClassOverride(MonoClass* klass)
        : m_Common(const_cast<CommonScriptingClasses&>(GetMonoManager().GetCommonClasses()))
        , m_Saved(m_Common.guiStyle)
    {
        m_Common.guiStyle = klass;
    }
    ~StyleClassOverride() { m_Common.guiStyle = m_Saved; }

private:
    CommonScriptingClasses& m_Common;
    MonoClass* m_Saved;
};

// Styles transfer as nested classes, alone, in arrays and down a chain; each one read applies its fields once,
// except the one whose read the nesting limit cut (s8: its margin and tail are not in the data). Writing never
// applies; remapping applies only when it writes back. The native handle is not serialized.
TEST_F(ScriptFieldTest, StylesTransferAsNestedClassesAndApplyAfterAWholeRead)
{
    MonoBehaviour* source = Make("StyleScript");
    // Made after Make, because the style class is looked up in the image of the script's class.
    StyleClassOverride styles(
        mono_class_from_name(mono_class_get_image(m_Script->GetClass()), "VezudTests", "StyleRecord"));
    CallScriptMethodByName(source->GetInstance(), "Fill", nullptr, nullptr);
    SerializeBuffer buffer;
    WriteObjectToBuffer(*source, buffer);
    EXPECT_EQ(Describe(source), "main:3:4,5:30:0 a:4:5,6:40:0 :0:1,2:5:0 s2:2:3,4:20:0 s3:3:4,5:30:0 "
                                "s4:4:5,6:40:0 s5:5:6,7:50:0 s6:6:7,8:60:0 s7:7:8,9:70:0 s8:8:9,10:80:0 77");

    MonoBehaviour* copy = Make("StyleScript");
    ASSERT_TRUE(ReadObjectFromBuffer(*copy, buffer.data(), buffer.size()));
    // The last number of each style counts applications: 0 after writing and 1 after reading. The
    // style cut by the limit keeps its defaults and is not applied, and the trailing 77 is not
    // restored.
    EXPECT_EQ(Describe(copy), "main:3:4,5:30:1 a:4:5,6:40:1 :0:1,2:5:1 s2:2:3,4:20:1 s3:3:4,5:30:1 "
                              "s4:4:5,6:40:1 s5:5:6,7:50:1 s6:6:7,8:60:1 s7:7:8,9:70:1 s8:8:1,2:5:0 0");

    SwapFunctor functor;
    // Of the two passes only the write-back one applies, so each counter goes from 1 to 2.
    for (bool writeBack : {false, true})
    {
        ReferenceRemapTransfer remap(functor, writeBack, kNoTransferInstructionFlags);
        copy->RemapReferences(remap);
    }
    EXPECT_EQ(Describe(copy), "main:3:4,5:30:2 a:4:5,6:40:2 :0:1,2:5:2 s2:2:3,4:20:2 s3:3:4,5:30:2 "
                              "s4:4:5,6:40:2 s5:5:6,7:50:2 s6:6:7,8:60:2 s7:7:8,9:70:2 s8:8:1,2:5:0 0");

    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    const TypeTree* main = Child(tree, "main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_Type, "StyleRecord");
    std::vector<std::string> names;
    for (const TypeTree& child : main->m_Children)
        names.push_back(child.m_Name);
    // Exactly the serialized fields appear; the native handle is not among them.
    EXPECT_EQ(names, (std::vector<std::string>{"name", "size", "margin", "tail"}));
    EXPECT_EQ(Child(*main, "margin")->m_Type, "StyleOffset");
    EXPECT_EQ(ArrayData(tree, "custom")->m_Type, "Generic Mono");
}
} // namespace
