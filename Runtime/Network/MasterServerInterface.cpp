#include "Runtime/Network/MasterServerInterface.h"

IMPLEMENT_OBJECT_CLASS(MasterServerInterface)
