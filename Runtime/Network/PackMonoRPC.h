#pragma once

#include <string>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/NetAddress.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Network/NetworkView.h"

class MonoBehaviour;
class NetworkManager;
class StatePacker;
namespace Vezud
{
class GameObject;
}

// Script RPCs on arrival: finds the method an RPC names on a game object's scripts, reads its arguments from the
// stream by parameter type and calls it; also a script's own state serialization for the network view that
// observes it.
namespace PackMonoRPC
{
enum FindResult
{
    kFound,
    kNotFound,
    kError,
};

// Byte arrays longer than this are refused before anything is allocated.
constexpr UInt32 kMaxByteArrayLength = 1u << 20;

void InvokeRPCOnGameObject(Vezud::GameObject& gameObject, const std::string& name, Net::BitStream& arguments,
                           const NetworkMessageInfo& info, const NetworkView* context);
FindResult FindRPCMethod(Vezud::Component& component, const std::string& name, const NetworkView* context,
                         MonoMethod*& method);
// True when the method ran without an exception.
bool UnpackAndInvoke(MonoBehaviour& behaviour, MonoMethod* method, Net::BitStream& arguments,
                     const NetworkMessageInfo& info, const NetworkView* context);
// Calls the script's OnSerializeNetworkView with a stream over the packer; answers the packer's changed flag.
bool SerializeScriptState(MonoBehaviour& behaviour, StatePacker& packer, const NetworkMessageInfo& info);
// Writes the arguments a script sends with an RPC in the encodings the receiver reads by parameter type; false,
// with the reason, for a null argument or one of another type.
bool PackArguments(MonoArray* arguments, Net::BitStream& stream, std::string& error);
// The message info a script sees: time in seconds, the sender's player ID (-1 without an entry), the view ID.
NetworkMessageInfo MakeMessageInfo(const NetworkManager& manager, const Net::Address& sender,
                                   const NetworkViewID& viewID, double timestamp);
} // namespace PackMonoRPC
