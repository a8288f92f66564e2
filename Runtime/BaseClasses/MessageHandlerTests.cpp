/*
 * Checks how message definitions get numbered and how the per-class handler table resolves,
 * filters and switches handlers. The first test numbers a fresh table and expects every
 * non-notification message at its place in byte-wise name order. The second adds conflicting local
 * definitions and reads the log. The third builds five class records, with inheritance through
 * AddBaseHandlers, feeds them to BuildTable and checks lookups by class and message. Free handler
 * functions record in shared counters which one ran, so each call is checked afterwards.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "Testing/LogCapture.h"

TEST(MessageIdentifier, NumberedByByteWiseNameOrder)
{
    MessageHandler table;
    // The statics are numbered by this call, and every expectation below depends on it.
    table.NumberMessages();
    // Names sort byte-wise, so ForceRecreateCollider ('F' before 'O') gets 0, and SetLightmapIndex
    // then ShiftLightmapIndex ('e' before 'h') follow every On... name at 37 and 38.
    const std::map<std::string, int> expected = {
        {"OnTriggerEnter", 33},
        {"OnTriggerExit", 34},
        {"OnTriggerStay", 35},
        {"OnCollisionEnter", 6},
        {"OnCollisionExit", 7},
        {"OnCollisionStay", 8},
        {"OnJointBreak", 20},
        {"OnTransformChanged", 32},
        {"OnParticleCollision", 24},
        {"OnDidModifyMeshValidity", 15},
        {"OnDidModifyMeshDelete", 14},
        {"OnDidModifyMeshBounds", 13},
        {"OnDidModifyMesh", 12},
        {"OnLayersChanged", 21},
        {"OnDidAddComponent", 11},
        {"OnBecameVisible", 5},
        {"OnBecameInvisible", 4},
        {"OnWillRenderObject", 36},
        {"OnPreCull", 28},
        {"OnPostRender", 27},
        {"OnPreRender", 29},
        {"OnControllerColliderHit", 10},
        {"ForceRecreateCollider", 0},
        {"ShiftLightmapIndex", 38},
        {"OnServerInitialized", 30},
        {"OnPlayerConnected", 25},
        {"OnConnectedToServer", 9},
        {"OnPlayerDisconnected", 26},
        {"OnDisconnectedFromServer", 17},
        {"OnFailedToConnect", 18},
        {"OnFailedToConnectToMasterServer", 19},
        {"OnDisconnectedFromMasterServer", 16},
        {"OnMasterServerEvent", 23},
        {"OnLevelWasLoaded", 22},
        {"OnApplicationPause", 2},
        {"OnApplicationFocus", 1},
        {"OnApplicationQuit", 3},
        {"OnTerrainChanged", 31},
        {"SetLightmapIndex", 37},
    };
    // Forty definitions exist, but OnDestroyedComponent is a notification and is not counted,
    // which leaves 39.
    ASSERT_EQ(table.GetMessageCount(), 39);
    for (const auto& entry : expected)
    {
        EXPECT_EQ(table.MessageNameToID(entry.first), entry.second) << entry.first;
        EXPECT_STREQ(table.GetMessageName(entry.second), entry.first.c_str());
        // Lookup works both ways: name to ID, ID to name, and ID to the identifier that carries
        // that same ID.
        EXPECT_EQ(table.GetMessageIdentifier(entry.second).messageID, entry.second);
    }
    // The statics carry their numbers; the notification keeps -1.
    EXPECT_EQ(kOnTriggerEnter.messageID, 33);
    EXPECT_EQ(kSetLightmapIndex.messageID, 37);
    EXPECT_EQ(kDestroyedComponentNotification.messageID, -1);
    EXPECT_EQ(table.MessageNameToID("OnDestroyedComponent"), -1);
    // 56 is kColliderMessageParameter, the type OnTriggerEnter is defined with.
    EXPECT_EQ(table.GetMessageParameterType(kOnTriggerEnter.messageID), 56);
    EXPECT_STREQ(kServerInitialized.scriptParameterName, "NetworkPlayer");
    // 5 is kSendToScripts plus kDontSendToDisabled.
    EXPECT_EQ(kOnWillRenderObject.options, 5u);

    const MessageMap notifications = BuildMessageMap(true);
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications.begin()->first, "OnDestroyedComponent");
}

TEST(MessageIdentifier, ConflictingDefinitionsAreReportedAndTheFirstStays)
{
    LogCapture log;
    // These locals register after the statics, so each is the second definition of its name and
    // can only log; they unlink themselves when the test ends.
    MessageIdentifier otherOptions("OnLayersChanged", MessageIdentifier::kSendToScripts);
    MessageIdentifier otherParameter("OnBecameVisible", MessageIdentifier::kSendToScripts, kIntMessageParameter);
    MessageIdentifier otherScriptName("OnPlayerConnected", MessageIdentifier::kSendToScripts, kIntMessageParameter,
                                      "NetworkViewID");
    const MessageMap map = BuildMessageMap(false);
    // OnLayersChanged is defined with options 0 and this one with 1, so only the options differ.
    EXPECT_TRUE(log.Contains("There are conflicting options of the message: OnLayersChanged"));
    // OnBecameVisible differs in its parameter type only.
    EXPECT_TRUE(log.Contains("There are conflicting definitions of the message: OnBecameVisible. The parameter of one "
                             "message has to be the same across all definitions of that message."));
    // OnPlayerConnected keeps the int type but names another script parameter, which logs the same
    // definitions message.
    EXPECT_TRUE(log.Contains("There are conflicting definitions of the message: OnPlayerConnected."));
    // In each case the first definition stays in the map.
    EXPECT_EQ(map.at("OnLayersChanged").options, 0u);
    EXPECT_EQ(map.at("OnBecameVisible").parameterType, 0);
    EXPECT_STREQ(map.at("OnPlayerConnected").scriptParameterName, "NetworkPlayer");
    // Duplicates add no entries.
    EXPECT_EQ(map.size(), 39u);
}

namespace
{
// Shared by the handlers below: how many calls ran, and which handler (1, 2 or 3) ran last.
int s_Calls = 0;
int s_LastHandler = 0;
void FirstHandler(Object*, int, MessagePayload&)
{
    ++s_Calls;
    s_LastHandler = 1;
}
void SecondHandler(Object*, int, MessagePayload&)
{
    ++s_Calls;
    s_LastHandler = 2;
}
void ScriptHandler(Object*, int, MessagePayload& payload)
{
    ++s_Calls;
    s_LastHandler = 3;
    // Writes through the payload, so the caller sees the value the handler wrote.
    payload.intValue = 99;
}
// Passed as the script's method check: true only for OnApplicationPause, so WillHandle refuses
// every other script message.
bool ScriptDefinesOnlyPause(Object*, int messageID, MessagePayload&)
{
    return messageID == kPlayerPause.messageID;
}
} // namespace

TEST(MessageHandler, TableBitsHandlersAndParameterChecks)
{
    LogCapture log;
    MessageHandler table;
    table.NumberMessages();

    // Five records indexed by class ID 0 to 4; class 0 gets no handlers.
    ClassMessageHandlerList records(5);
    // Class 1: own handlers; the one for OnTriggerEnter with the wrong parameter type is refused.
    records[1].RegisterHandler(kTransformChanged.messageID, &FirstHandler, 0);
    // Registered with type 56 while OnCollisionEnter is defined with 100004, so BuildTable refuses
    // it and logs both numbers.
    records[1].RegisterHandler(kOnCollisionEnter.messageID, &FirstHandler, kColliderMessageParameter);
    // Class 2: a script class with the general handler only.
    records[2].SetScriptHandlers(&ScriptHandler, &ScriptDefinesOnlyPause);
    // Class 3 derives from 1 and overrides one handler; class 4 derives from 3.
    records[3].RegisterHandler(kTransformChanged.messageID, &SecondHandler, kIntMessageParameter);
    // Own handlers are registered before the base ones are added, and class 3's expectations below
    // show the own handler is kept.
    records[3].AddBaseHandlers(records[1]);
    records[4].AddBaseHandlers(records[3]);
    // Nearest base first: class 3's records come before class 1's, and class 4 ends up calling
    // SecondHandler.
    records[4].AddBaseHandlers(records[1]);
    table.BuildTable(records);

    EXPECT_TRUE(log.Contains("The message: OnCollisionEnter in the class with classID: 1 uses a parameter type that "
                             "is different from the message's parameter type: 56 != 100004."));
    // The subclasses inherited the refused handler and are refused too.
    EXPECT_TRUE(log.Contains("OnCollisionEnter in the class with classID: 3 uses a parameter type"));
    EXPECT_TRUE(log.Contains("OnCollisionEnter in the class with classID: 4 uses a parameter type"));
    EXPECT_TRUE(table.HasMessageCallback(1, kTransformChanged.messageID));
    EXPECT_FALSE(table.HasMessageCallback(1, kOnCollisionEnter.messageID));
    EXPECT_FALSE(table.HasMessageCallback(0, kTransformChanged.messageID));
    // Class 99 and message 1000 lie outside the table and report false.
    EXPECT_FALSE(table.HasMessageCallback(99, 0));
    EXPECT_FALSE(table.HasMessageCallback(1, 1000));

    // The general handler gets exactly the messages scripts may receive.
    for (int m = 0; m < table.GetMessageCount(); ++m)
    {
        // For class 2, every message with kSendToScripts has a callback and no other message does.
        const bool toScripts = (table.GetMessageIdentifier(m).options & MessageIdentifier::kSendToScripts) != 0;
        EXPECT_EQ(table.HasMessageCallback(2, m), toScripts) << table.GetMessageName(m);
    }
    EXPECT_FALSE(table.HasMessageCallback(2, kTransformChanged.messageID));
    // WillHandle also asks the script's check, so OnApplicationQuit has a callback but is not
    // handled.
    EXPECT_TRUE(table.WillHandle(nullptr, 2, kPlayerPause.messageID));
    EXPECT_FALSE(table.WillHandle(nullptr, 2, kPlayerQuit.messageID)); // the script lacks the method
    EXPECT_FALSE(table.WillHandle(nullptr, 2, kTransformChanged.messageID));
    EXPECT_TRUE(table.WillHandle(nullptr, 1, kTransformChanged.messageID));

    MessagePayload payload = MessagePayload::Bool(true);
    table.HandleMessage(nullptr, 2, kPlayerPause.messageID, payload);
    EXPECT_EQ(s_LastHandler, 3);
    // The payload was built as a bool, and the handler's int write reads back through the same
    // union.
    EXPECT_EQ(payload.intValue, 99);

    // Nearest ancestor wins; own handlers win over the ancestor's.
    MessagePayload change = MessagePayload::Int(1);
    table.HandleMessage(nullptr, 3, kTransformChanged.messageID, change);
    EXPECT_EQ(s_LastHandler, 2);
    table.HandleMessage(nullptr, 4, kTransformChanged.messageID, change);
    EXPECT_EQ(s_LastHandler, 2);
    EXPECT_TRUE(table.HasMessageCallback(4, kTransformChanged.messageID));
    // Class 4 reports class 3's int parameter for the inherited handler, and 0 for an unknown
    // message.
    EXPECT_EQ(records[4].HandlerParameterType(kTransformChanged.messageID), kIntMessageParameter);
    EXPECT_EQ(records[4].HandlerParameterType(1000), 0);

    // A class with no handler for a message calls nothing.
    s_Calls = 0;
    // Class 0 registered nothing, so the counter stays at 0.
    table.HandleMessage(nullptr, 0, kTransformChanged.messageID, change);
    EXPECT_EQ(s_Calls, 0);

    // One class's handling switches off and on; its subclass keeps its own bit; outside the table nothing happens.
    table.SetMessageEnabled(3, kTransformChanged.messageID, false);
    EXPECT_FALSE(table.HasMessageCallback(3, kTransformChanged.messageID));
    EXPECT_TRUE(table.HasMessageCallback(4, kTransformChanged.messageID));
    table.SetMessageEnabled(3, kTransformChanged.messageID, true);
    EXPECT_TRUE(table.HasMessageCallback(3, kTransformChanged.messageID));
    // Class 99 and message 100000 lie outside the table, and these calls must change nothing.
    table.SetMessageEnabled(99, kTransformChanged.messageID, true);
    table.SetMessageEnabled(3, 100000, true);
    EXPECT_FALSE(table.HasMessageCallback(99, kTransformChanged.messageID));
}
