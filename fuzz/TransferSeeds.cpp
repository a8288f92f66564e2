// Writes seed inputs for the transfer fuzzer (a class selector byte, then object bytes).

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Testing/SerializeTestClasses.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // Registration must come before ProduceObject creates the test objects.
    RegisterSerializeTestClasses();
    TestMixedObject* mixed = ProduceObject<TestMixedObject>();
    mixed->m_Name = "mixed";
    mixed->m_Values = {1, 2, 3};
    // A pointer to object 8 gives the seed a file reference for the reads made with the
    // serialized-file flag.
    mixed->m_Target = PPtr<Object>(8);
    TestNestedObject* nested = ProduceObject<TestNestedObject>();
    // Only the first entry gets a key; the second keeps its default values.
    nested->m_Entries.resize(2);
    nested->m_Entries[0].m_Key = "k";
    nested->m_Grid = {{1, 2}, {}, {3}};
    TestBlobObject* blob = ProduceObject<TestBlobObject>();
    blob->m_Name = "b";
    blob->m_Bytes = {1, 2, 3};
    blob->m_Blob = {4, 5, 6, 7, 8};
    Object* objects[3] = {mixed, nested, blob};
    for (int i = 0; i < 3; ++i)
    {
        SerializeBuffer bytes;
        WriteObjectToBuffer(*objects[i], bytes);
        std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            // The selector equals i, which the transfer fuzzer maps back with % 3 to the same
            // class. Bit 4 stays clear, so those reads run without the serialized-file flag.
            UInt8 selector = UInt8(i);
            std::fwrite(&selector, 1, 1, file);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    return 0;
}
