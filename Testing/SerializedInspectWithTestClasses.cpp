// The inspector with the serialization fixture classes registered, so that fixture files show their fields.

#include "Testing/SerializeTestClasses.h"
#include "Tools/serialized-inspect/SerializedInspect.h"

int main(int argc, char** argv)
{
    return SerializedInspectMain(argc, argv, &RegisterSerializeTestClassCallbacks);
}
