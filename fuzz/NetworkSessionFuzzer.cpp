// The readers of a network session's payloads over any bytes: the first byte picks one, the rest is its input.
// 0: a state message for a delta view or an unreliable one, from the player that owns it;
// 1: a script RPC's header and arguments from a player; 2: an instantiation from a player (the copy is destroyed
// again); 3: the delta reader against a base taken from the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct Session
{
    NetworkManager* server = nullptr;
    Net::Address player;

    Session()
    {
        SetConsoleHook([](LogType, const char*, void*) {}, nullptr);
        InitializeEngineCore();
        server = new NetworkManager(kMemBaseObject, kCreateObjectDefault);
        ManagerContext::Instance().SetManager(ManagerContext::kNetworkManager, server);
        server->SetDebugLevel(-1);
        server->InitializeServer(8, 0, "127.0.0.1");
        // One player, as its init request makes it.
        player.FromString("127.0.0.1:40000");
        Net::Packet request;
        request.address = player;
        request.data = {131, 0, 0, 0, 1};
        server->SetCurrentPacket(&request);
        server->ProcessPacket(131);
        server->SetCurrentPacket(nullptr);
        // Views the player owns (IDs of its first batch), one delta and one unreliable, and a prefab of two views.
        for (int sync : {1, 2})
        {
            Vezud::GameObject* gameObject = CreateGameObject("View", "Transform", nullptr);
            auto* view = static_cast<NetworkView*>(AddComponent(*gameObject, NetworkView::GetClassIDStatic()));
            view->SetObserved(gameObject->QueryComponent<Transform>());
            view->SetStateSynchronization(sync);
            view->SetViewID(NetworkViewID::Allocated(static_cast<UInt32>(10 + sync)));
        }
        Vezud::GameObject* prefab = CreateGameObject("Prefab", "Transform", nullptr);
        AddComponent(*prefab, NetworkView::GetClassIDStatic());
        AddComponent(*prefab, NetworkView::GetClassIDStatic());
        NetworkManager::AssetPrefabPair pair;
        pair.second = prefab;
        server->SetAssetToPrefab({pair});
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Session* session = new Session();
    if (size < 1)
        return 0;
    NetworkManager& server = *session->server;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 4)
    {
    case 0:
    {
        Net::Packet packet;
        packet.address = session->player;
        packet.data = {27, 0, 0, 0, 0, 0, 0, 0, 1};
        packet.data.insert(packet.data.end(), body, body + length);
        server.SetCurrentPacket(&packet);
        server.ProcessPacket(NetworkManager::GetMessageID(packet));
        server.SetCurrentPacket(nullptr);
        break;
    }
    case 1:
    case 2:
    {
        Net::BitStream arguments(body, length);
        if (data[0] % 4 == 1)
        {
            Net::RpcCall call{"Score", arguments, arguments.GetBitsUsed(), session->player, false, 0};
            server.ReceiveRPC(call);
        }
        else if (Vezud::GameObject* clone = server.InstantiateFromNetwork(arguments, session->player, 1.0))
            DestroyObjectImmediate(clone);
        break;
    }
    default:
    {
        const size_t baseLength = length > 0 ? body[0] % (length + 1) : 0;
        const uint8_t* base = length > 0 ? body + 1 : body;
        const size_t usable = length > 0 ? std::min(baseLength, length - 1) : 0;
        Net::BitStream stream(base + usable, length > 0 ? length - 1 - usable : 0);
        std::vector<UInt8> buffer;
        StatePacker reader(stream, &buffer, base, usable, true);
        bool flag = false;
        UInt8 byte = 0;
        UInt32 number = 0;
        float single = 0;
        Vector3f vector;
        Quaternionf rotation;
        NetworkViewID viewID;
        UInt8 block[5] = {};
        reader.SerializeBool(flag);
        reader.SerializeByte(byte);
        reader.SerializeInt(number);
        reader.SerializeFloat(single, 0.1f);
        reader.SerializeVector3(vector, 0.1f);
        reader.SerializeQuaternion(rotation, 0.1f);
        reader.SerializeViewID(viewID);
        reader.SerializeBytes(block, sizeof(block));
        break;
    }
    }
    return 0;
}
