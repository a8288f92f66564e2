/*
 * Passes the command line to SerializedInspectMain with a null third argument and returns its
 * result.
 */
#include "Tools/serialized-inspect/SerializedInspect.h"

int main(int argc, char** argv)
{
    return SerializedInspectMain(argc, argv, nullptr);
}
