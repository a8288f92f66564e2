#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/Types.h"

// Parameter types of messages above the class IDs; a class ID means an engine object.
enum MessageParameterType
{
    kNoMessageParameter = 0,
    kGameObjectMessageParameter = 1, // class ID of Vezud::GameObject
    kComponentMessageParameter = 2,  // class ID of Vezud::Component
    kColliderMessageParameter = 56,  // class ID of Collider
    kIntMessageParameter = 100000,
    kBoolMessageParameter = 100001,
    kFloatMessageParameter = 100002,
    kControllerHitMessageParameter = 100003, // a ControllerHitRecord
    kCollisionMessageParameter = 100004,     // converted for scripts
};

// What a sender passes with a message: the parameter type and one value.
struct MessagePayload
{
    SInt32 type = kNoMessageParameter;
    union
    {
        SInt32 intValue;
        bool boolValue;
        float floatValue;
        void* pointer;
    };

    MessagePayload()
        : pointer(nullptr)
    {
    }
    static MessagePayload Int(SInt32 value)
    {
        MessagePayload payload;
        payload.type = kIntMessageParameter;
        payload.intValue = value;
        return payload;
    }
    static MessagePayload Bool(bool value)
    {
        MessagePayload payload;
        payload.type = kBoolMessageParameter;
        payload.boolValue = value;
        return payload;
    }
    static MessagePayload Float(float value)
    {
        MessagePayload payload;
        payload.type = kFloatMessageParameter;
        payload.floatValue = value;
        return payload;
    }
    // An engine object (type = its class ID), a collision record or a controller hit.
    static MessagePayload Pointer(SInt32 type, void* value)
    {
        MessagePayload payload;
        payload.type = type;
        payload.pointer = value;
        return payload;
    }
};

// One statically defined message. Every definition appends itself to the registered list; numbering gives
// the message its ID (its place in byte-wise name order).
class MessageIdentifier
{
public:
    enum Options
    {
        kNoOptions = 0,
        kSendToScripts = 1,          // scripts receive it through their general handler
        kUseNotificationManager = 2, // a notification, numbered and delivered by the notification manager
        kDontSendToDisabled = 4,     // scripts receive it only while enabled
    };

    MessageIdentifier(const char* name, UInt32 options = kNoOptions, SInt32 parameterType = kNoMessageParameter,
                      const char* scriptParameterName = nullptr);
    // A copy is not registered.
    MessageIdentifier(const MessageIdentifier& other);
    MessageIdentifier& operator=(const MessageIdentifier& other);
    ~MessageIdentifier();

    const char* messageName;
    const char* scriptParameterName;
    SInt32 messageID;
    SInt32 parameterType;
    UInt32 options;

    // The registered definitions in definition order, linked through the definitions themselves: nothing is
    // allocated, so shutdown frees nothing and a restarted engine numbers every definition again.
    static MessageIdentifier* GetFirstRegistered();
    MessageIdentifier* GetNextRegistered() const { return m_NextRegistered; }

private:
    MessageIdentifier* m_NextRegistered;
    bool m_Registered;
};

typedef std::map<std::string, MessageIdentifier, std::less<std::string>,
                 STLAllocator<std::pair<const std::string, MessageIdentifier>, kMemPermanent>>
    MessageMap;

// Every registered identifier whose notification bit equals the argument, by name (byte-wise order).
// Conflicting definitions of one name are logged; the first stays.
MessageMap BuildMessageMap(bool notifications);
// Engine shutdown: every definition loses its number until the next start numbers them again.
void CleanupMessageIdentifiers();

// The engine's messages, in definition order.
#define VEZUD_ENGINE_MESSAGES(X)                                                                                       \
    X(kOnTriggerEnter, "OnTriggerEnter", 1, kColliderMessageParameter, nullptr)                                        \
    X(kOnTriggerExit, "OnTriggerExit", 1, kColliderMessageParameter, nullptr)                                          \
    X(kOnTriggerStay, "OnTriggerStay", 1, kColliderMessageParameter, nullptr)                                          \
    X(kOnCollisionEnter, "OnCollisionEnter", 1, kCollisionMessageParameter, nullptr)                                   \
    X(kOnCollisionExit, "OnCollisionExit", 1, kCollisionMessageParameter, nullptr)                                     \
    X(kOnCollisionStay, "OnCollisionStay", 1, kCollisionMessageParameter, nullptr)                                     \
    X(kOnJointBreak, "OnJointBreak", 1, kFloatMessageParameter, nullptr)                                               \
    X(kTransformChanged, "OnTransformChanged", 0, kIntMessageParameter, nullptr)                                       \
    X(kParticleCollisionEvent, "OnParticleCollision", 1, kGameObjectMessageParameter, nullptr)                         \
    X(kDidModifyMeshValidity, "OnDidModifyMeshValidity", 0, kNoMessageParameter, nullptr)                              \
    X(kDidDeleteMesh, "OnDidModifyMeshDelete", 0, kNoMessageParameter, nullptr)                                        \
    X(kDidModifyMeshBounds, "OnDidModifyMeshBounds", 0, kNoMessageParameter, nullptr)                                  \
    X(kDidModifyMesh, "OnDidModifyMesh", 0, kNoMessageParameter, nullptr)                                              \
    X(kLayerChanged, "OnLayersChanged", 0, kNoMessageParameter, nullptr)                                               \
    X(kDestroyedComponentNotification, "OnDestroyedComponent", 2, kNoMessageParameter, nullptr)                        \
    X(kDidAddComponent, "OnDidAddComponent", 0, kComponentMessageParameter, nullptr)                                   \
    X(kBecameVisible, "OnBecameVisible", 1, kNoMessageParameter, nullptr)                                              \
    X(kBecameInvisible, "OnBecameInvisible", 1, kNoMessageParameter, nullptr)                                          \
    X(kOnWillRenderObject, "OnWillRenderObject", 5, kNoMessageParameter, nullptr)                                      \
    X(kPreCull, "OnPreCull", 5, kNoMessageParameter, nullptr)                                                          \
    X(kPostRender, "OnPostRender", 5, kNoMessageParameter, nullptr)                                                    \
    X(kPreRender, "OnPreRender", 5, kNoMessageParameter, nullptr)                                                      \
    X(kControllerColliderHit, "OnControllerColliderHit", 1, kControllerHitMessageParameter, nullptr)                   \
    X(kForceRecreateCollider, "ForceRecreateCollider", 0, kNoMessageParameter, nullptr)                                \
    X(kShiftLightmapIndex, "ShiftLightmapIndex", 1, kIntMessageParameter, nullptr)                                     \
    X(kServerInitialized, "OnServerInitialized", 1, kIntMessageParameter, "NetworkPlayer")                             \
    X(kPlayerConnected, "OnPlayerConnected", 1, kIntMessageParameter, "NetworkPlayer")                                 \
    X(kConnectedToServer, "OnConnectedToServer", 1, kNoMessageParameter, nullptr)                                      \
    X(kPlayerDisconnected, "OnPlayerDisconnected", 1, kIntMessageParameter, "NetworkPlayer")                           \
    X(kDisconnectedFromServer, "OnDisconnectedFromServer", 1, kIntMessageParameter, "NetworkDisconnection")            \
    X(kFailedToConnect, "OnFailedToConnect", 1, kIntMessageParameter, "NetworkConnectionError")                        \
    X(kFailedToConnectToMasterServer, "OnFailedToConnectToMasterServer", 1, kIntMessageParameter,                      \
      "NetworkConnectionError")                                                                                        \
    X(kDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", 1, kIntMessageParameter,                        \
      "NetworkDisconnection")                                                                                          \
    X(kMasterServerEvent, "OnMasterServerEvent", 1, kIntMessageParameter, "MasterServerEvent")                         \
    X(kLevelWasLoaded, "OnLevelWasLoaded", 1, kIntMessageParameter, nullptr)                                           \
    X(kPlayerPause, "OnApplicationPause", 1, kBoolMessageParameter, nullptr)                                           \
    X(kPlayerFocus, "OnApplicationFocus", 1, kBoolMessageParameter, nullptr)                                           \
    X(kPlayerQuit, "OnApplicationQuit", 1, kNoMessageParameter, nullptr)                                               \
    X(kTerrainChanged, "OnTerrainChanged", 1, kIntMessageParameter, "TerrainChangedFlags")                             \
    X(kSetLightmapIndex, "SetLightmapIndex", 1, kIntMessageParameter, nullptr)

#define VEZUD_DECLARE_MESSAGE(identifier, name, options, parameter, scriptName) extern MessageIdentifier identifier;
VEZUD_ENGINE_MESSAGES(VEZUD_DECLARE_MESSAGE)
#undef VEZUD_DECLARE_MESSAGE
