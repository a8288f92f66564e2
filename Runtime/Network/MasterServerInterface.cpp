/*
 * Keeps this game's entry on a master server and fetches its host lists. Registration goes over
 * the network manager's peer. RegisterHost and SendHostUpdate first need that connection: when it
 * is missing they start one, mark the request pending and return, and ProcessPacket replays the
 * request once the connection is accepted. UpdateHostCells fills the eight host cells and reports
 * whether anything changed, SendUpdateRow sends them with the row identifier the server handed
 * out, and NetworkUpdate repeats the update every m_UpdateRate seconds. Queries go over a separate
 * query peer in the same connect-then-replay way; the reply is parsed by ProcessHostList into
 * m_HostList.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/Clock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_OBJECT_CLASS(MasterServerInterface)

namespace
{
// Parallel tables indexed by host cell slot (0 NAT, 1 name, 2 players, 3 limit, 4 password, 5
// addresses, 6 port, 7 comment); UpdateHostCells and RegisterHost refer to these slots by number,
// so the order must stay.
const char* const kCellNames[MasterServerInterface::kCellCount] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
const Net::CellType kCellTypes[MasterServerInterface::kCellCount] = {
    Net::CellType::kNumeric, Net::CellType::kText, Net::CellType::kNumeric, Net::CellType::kNumeric,
    Net::CellType::kNumeric, Net::CellType::kRaw,  Net::CellType::kNumeric, Net::CellType::kText};

// Ids the master server sends in a packet's first byte, handled in ProcessPacket next to the
// peer's own ids.
enum MasterServerMessage : UInt8
{
    kIdRowIdentifier = 200,
    kIdRedirect = 201,
    kIdTextMessage = 202,
};

// The network subsystem's levels: errors at 0, information at 1, trace at 2.
void Info(const std::string& text)
{
    NetworkManager* network = NetworkManager::GetInstance();
    // Without a network manager, information is still logged, while Trace logs nothing.
    if (network == nullptr || network->GetDebugLevel() >= 1)
        LogString(text);
}
void Trace(const std::string& text)
{
    NetworkManager* network = NetworkManager::GetInstance();
    if (network != nullptr && network->GetDebugLevel() >= 2)
        LogString(text);
}
void Error(const std::string& text)
{
    NetworkManager* network = NetworkManager::GetInstance();
    // Errors are dropped only at a negative debug level.
    if (network == nullptr || network->GetDebugLevel() >= 0)
        ErrorString(text);
}

void Broadcast(const MessageIdentifier& message, int value)
{
    NetworkUtility::BroadcastNetworkMessage(message, value);
}

// Both the type and a set value are required, so an empty cell never counts as text.
bool IsText(const Net::Cell& cell)
{
    return cell.type == Net::CellType::kText && cell.hasValue;
}

// Unset or non-numeric cells read as 0; fractions are cut toward zero, so 3.7 gives 3.
int AsInt(const Net::Cell& cell)
{
    return cell.hasValue && cell.type == Net::CellType::kNumeric ? static_cast<int>(cell.number) : 0;
}
} // namespace

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_QueryPeer(std::make_unique<Net::Peer>())
    , m_RegistrationClient(std::make_unique<Net::LightweightDatabaseClient>())
{
    // Only the port is set here; ResolveMasterServerAddress looks the host name up while the host
    // is 0.
    m_MasterServerAddress.port = kDefaultPort;
    for (int i = 0; i < kCellCount; ++i)
    {
        // Names and types are fixed here; values arrive in UpdateHostCells.
        m_HostCells[i].column = kCellNames[i];
        m_HostCells[i].cell.type = kCellTypes[i];
    }
    // Starts the 20-second idle timer that NetworkUpdate uses to close the query peer.
    m_LastQueryTime = Now();
}

MasterServerInterface::~MasterServerInterface()
{
    // The query client is detached before its peer stops. The registration client lives on the
    // manager's peer, so it is detached only while that manager exists.
    if (m_QueryAttached)
        m_QueryPeer->DetachPlugin(&m_QueryClient);
    m_QueryPeer->Shutdown(0);
    NetworkManager* network = NetworkManager::GetInstance();
    if (m_RegistrationAttached && network != nullptr)
        network->GetPeer().DetachPlugin(m_RegistrationClient.get());
}

MasterServerInterface* MasterServerInterface::GetInstance()
{
    return static_cast<MasterServerInterface*>(ManagerAtIndex(ManagerContext::kMasterServerInterface));
}

double MasterServerInterface::Now() const
{
    // An injected clock takes precedence over time since start-up.
    return m_Realtime ? m_Realtime() : GetTimeSinceStartup();
}

void MasterServerInterface::SetMasterServerAddress(const Net::Address& address)
{
    m_MasterServerAddress = address;
    // The network manager is kept on the same address.
    if (NetworkManager* network = NetworkManager::GetInstance())
        network->SetMasterServerAddress(address);
}

void MasterServerInterface::ResolveMasterServerAddress()
{
    // A nonzero host counts as resolved, so a successful lookup happens once. On failure the
    // address is left as it was.
    if (m_MasterServerAddress.host != 0)
        return;
    uint32_t host = 0;
    if (!Net::LookupHost(m_MasterServerHost, host))
    {
        ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or "
                    "set the address to something accessible to you.");
        return;
    }
    Net::Address resolved = m_MasterServerAddress;
    resolved.host = host;
    SetMasterServerAddress(resolved);
}

// True only when the manager's peer is already connected to the master server. Otherwise a
// connection is started and false is returned, so callers stop and wait for the
// connection-accepted replay in ProcessPacket.
bool MasterServerInterface::ConnectForHost()
{
    ResolveMasterServerAddress();
    NetworkManager* network = NetworkManager::GetInstance();
    if (network == nullptr)
        return false;
    if (network->GetPeer().IsActive() && network->GetPeer().IsConnected(m_MasterServerAddress))
        return true;
    StartHostConnection();
    return false;
}

void MasterServerInterface::StartHostConnection()
{
    NetworkManager* network = NetworkManager::GetInstance();
    if (network == nullptr ||
        !network->GetPeer().Connect(m_MasterServerAddress.ToString(false), m_MasterServerAddress.port,
                                    Net::PasswordKey::FromPassword(nullptr, 0), 12, 500))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        Broadcast(kFailedToConnectToMasterServer, -5);
    }
    Info(Format("Attempting to connect to master server at %s:%d", m_MasterServerAddress.ToString(false).c_str(),
                m_MasterServerAddress.port));
    // Makes RegisterHost return early until ProcessPacket clears this on connection.
    m_PendingRegistration = true;
}

bool MasterServerInterface::UpdateHostCells(const std::string& gameName, const std::string& comment)
{
    NetworkManager* network = NetworkManager::GetInstance();
    if (network == nullptr)
        return false;
    // Up to ten local addresses, each in a 16-byte slot; n counts the bytes of used slots, e.g.
    // two addresses give 32.
    char addresses[10][16];
    const int count = NetworkUtility::GetLocalIPv4Addresses(addresses);
    if (count == 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    const size_t n = 16 * static_cast<size_t>(count);
    const double nat = network->GetUseNat() ? 1.0 : 0.0;
    // A non-dedicated server counts itself as a player, so 3 connections of 7 give 4 of 8.
    const int self = m_DedicatedServer ? 0 : 1;
    const double values[kCellCount] = {nat,
                                       0.0,
                                       static_cast<double>(network->GetConnectionCount() + self),
                                       static_cast<double>(network->GetMaxConnections() + self),
                                       network->IsPasswordProtected() ? 1.0 : 0.0,
                                       0.0,
                                       static_cast<double>(network->GetPort()),
                                       0.0};
    bool changed = true;
    // The stored name is compared only when the cell has text and the NAT setting is unchanged;
    // otherwise the cells count as changed.
    if (IsText(m_HostCells[1].cell) && m_HostCells[0].cell.number == nat)
    {
        changed = m_HostCells[1].cell.text != gameName;
        if (changed)
            m_HostCells[1].cell.text = gameName;
    }
    // Numbers are compared as truncated ints, the same way AsInt reads them.
    for (int i : {2, 3, 4, 6})
        if (AsInt(m_HostCells[i].cell) != static_cast<int>(values[i]))
            changed = true;
    const Net::Cell& ip = m_HostCells[5].cell;
    if (!ip.hasValue || ip.raw.empty())
        changed = true;
    else if (!changed)
        changed = ip.raw.size() != n || std::memcmp(ip.raw.data(), addresses, n) != 0;
    // Nothing differs: false, and SendHostUpdate sends nothing.
    if (IsText(m_HostCells[7].cell) && !changed && m_HostCells[7].cell.text == comment)
        return false;
    // Each cell is rebuilt with its value set. Text and raw slots carry number 0, then get their
    // text or bytes below.
    for (int i = 0; i < kCellCount; ++i)
    {
        Net::Cell cell;
        cell.type = kCellTypes[i];
        cell.hasValue = true;
        cell.number = values[i];
        m_HostCells[i].cell = cell;
    }
    m_HostCells[1].cell.text = gameName;
    m_HostCells[5].cell.raw.assign(reinterpret_cast<const UInt8*>(addresses),
                                   reinterpret_cast<const UInt8*>(addresses) + n);
    m_HostCells[7].cell.text = comment;
    return true;
}

void MasterServerInterface::SendUpdateRow(bool withRowID)
{
    NetworkManager* network = NetworkManager::GetInstance();
    if (network == nullptr)
        return;
    Net::UpdateRowRequest request;
    std::memcpy(request.version, m_ProtocolVersion, 3);
    request.table = m_GameType;
    request.mode = 1;
    // The first registration never sends an identifier; later updates do, once the server has
    // given one.
    request.hasRowID = withRowID && m_RowID != -1;
    request.rowID = static_cast<uint32_t>(m_RowID);
    request.cells.assign(std::begin(m_HostCells), std::end(m_HostCells));
    m_RegistrationClient->UpdateRow(network->GetPeer(), request, m_MasterServerAddress);
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // Ignored while a connection is pending and within two seconds of the last update. With an
    // update at 10.0, a call at 11.5 is dropped and one at 12.0 goes through. Validation failures
    // broadcast event 0, 1 or 2.
    if (m_PendingRegistration)
        return;
    if (Now() < m_LastHostUpdateTime + 2.0)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        Broadcast(kMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        Broadcast(kMasterServerEvent, 1);
        return;
    }
    NetworkManager* network = NetworkManager::GetInstance();
    if (network == nullptr || network->GetPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        Broadcast(kMasterServerEvent, 2);
        return;
    }
    // Stored before connecting so that the replay on connection can send them.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    // The plugin is attached to the manager's peer only once.
    if (!m_RegistrationAttached)
    {
        network->GetPeer().AttachPlugin(m_RegistrationClient.get());
        m_RegistrationAttached = true;
    }
    // Not connected yet: the request resumes from ProcessPacket.
    if (!ConnectForHost())
        return;
    // The change result is ignored, so an explicit registration always sends.
    UpdateHostCells(gameName, comment);
    m_LastHostUpdateTime = Now();
    SendUpdateRow(false);
    const bool nat = m_HostCells[0].cell.number != 0.0;
    Trace(Format("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, "
                 "\"%s\"",
                 nat ? "" : "non-", gameName.c_str(), AsInt(m_HostCells[2].cell), AsInt(m_HostCells[3].cell),
                 AsInt(m_HostCells[4].cell) != 0 ? "password protected" : "not password protected", comment.c_str()));
    m_Registered = true;
}

void MasterServerInterface::SendHostUpdate()
{
    // Sends only when connected and something changed; the update carries the row identifier.
    if (!ConnectForHost() || !UpdateHostCells(m_GameName, m_Comment))
        return;
    m_LastHostUpdateTime = Now();
    SendUpdateRow(true);
    if (m_RowID == -1)
        Info("Sent new host update to master server");
    else
        Info(Format("Sent host update to master server with identifier %d", m_RowID));
    m_Registered = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* network = NetworkManager::GetInstance())
    {
        // The row is removed only over a live connection and once an identifier is known.
        if (network->GetPeer().IsActive() && network->GetPeer().IsConnected(m_MasterServerAddress) && m_RowID != -1)
            m_RegistrationClient->RemoveRow(network->GetPeer(), {m_GameType, static_cast<uint32_t>(m_RowID)},
                                            m_MasterServerAddress);
        if (network->IsServer() && m_RegistrationAttached)
        {
            network->GetPeer().DetachPlugin(m_RegistrationClient.get());
            m_RegistrationAttached = false;
        }
    }
    // Local state is reset even when no removal could be sent.
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::CloseQueryConnection()
{
    m_QueryPeer->Shutdown(200);
    if (m_QueryAttached)
    {
        m_QueryPeer->DetachPlugin(&m_QueryClient);
        m_QueryAttached = false;
    }
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Stamped even when the call is ignored, which keeps the idle timeout in NetworkUpdate from
    // closing the query peer.
    m_LastQueryTime = Now();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    ResolveMasterServerAddress();
    // Already connected: the query goes at once and nothing is left pending.
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        Net::QueryRequest request;
        std::memcpy(request.version, m_ProtocolVersion, 3);
        request.table = gameType;
        m_QueryClient.QueryTable(*m_QueryPeer, request, m_MasterServerAddress);
        return;
    }
    StartQueryConnection();
    m_PendingQuery = true;
}

void MasterServerInterface::StartQueryConnection()
{
    ResolveMasterServerAddress();
    // A startup failure is broadcast as -2, and the attach and connect below still run.
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 0))
        Broadcast(kFailedToConnectToMasterServer, -2);
    if (!m_QueryAttached)
    {
        m_QueryPeer->AttachPlugin(&m_QueryClient);
        m_QueryAttached = true;
    }
    if (!m_QueryPeer->Connect(m_MasterServerAddress.ToString(false), m_MasterServerAddress.port,
                              Net::PasswordKey::FromPassword(nullptr, 0), 12, 500))
    {
        // A connection that already exists on the query peer gets only a log entry, with no
        // broadcast.
        if (m_QueryPeer->GetConnectionCount() >= 1)
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            Broadcast(kFailedToConnectToMasterServer, -3);
        }
    }
}

void MasterServerInterface::NetworkUpdate()
{
    if (m_QueryPeer == nullptr)
        return;
    // Periodic refresh: with a rate of 10 and the last update at 30.0, a call at 40.5 sends. A
    // rate of 0 or less turns it off, and a name of one character or less is skipped.
    if (m_UpdateRate > 0 && m_Registered && Now() - m_LastHostUpdateTime > m_UpdateRate && m_GameName.size() > 1 &&
        !m_PendingRegistration)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    // A query peer with no registration, nothing pending and no query for 20 seconds is shut down.
    if (!m_Registered && !m_PendingRegistration && Now() > m_LastQueryTime + 20.0)
    {
        m_QueryPeer->Shutdown(50);
        return;
    }
    while (std::unique_ptr<Net::Packet> packet = m_QueryPeer->Receive())
        ProcessPacket(*packet);
}

// Returns the settings and state to their defaults, including the default master server address
// and an update rate of 10.
void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_QueryPeer->Shutdown(100);
    m_HostList.clear();
    Net::Address address;
    address.port = kDefaultPort;
    SetMasterServerAddress(address);
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RowID = -1;
    m_PendingRegistration = false;
    m_PendingQuery = false;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

void MasterServerInterface::ProcessPacket(const Net::Packet& packet)
{
    // Empty packets are dropped; the first byte selects the message.
    if (packet.data.empty())
        return;
    const std::string sender = packet.address.ToString();
    NetworkManager* network = NetworkManager::GetInstance();
    switch (packet.data[0])
    {
    case Net::kIdConnectionAccepted:
    {
        Info(Format("Connected to master server at %s", sender.c_str()));
        // Both connections announce themselves alike: each waiting request goes once its own connection is up,
        // and a registration that waited is no repeat within the two seconds.
        const bool hostConnected = network != nullptr && network->GetPeer().IsActive() &&
                                   network->GetPeer().IsConnected(m_MasterServerAddress);
        if (m_PendingRegistration && hostConnected)
        {
            // Cleared first, since RegisterHost returns early while a registration is pending.
            m_PendingRegistration = false;
            m_LastHostUpdateTime = -std::numeric_limits<double>::infinity();
            // Copies are passed, so the arguments stay independent of the members that
            // RegisterHost overwrites.
            RegisterHost(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
        }
        if (m_PendingQuery && m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
        {
            // Cleared first, since QueryHostList returns early while a query is pending.
            m_PendingQuery = false;
            QueryHostList(std::string(m_GameType));
        }
        return;
    }
    case Net::kIdConnectionAttemptFailed:
        ErrorString(Format("Failed to connect to master server at %s", sender.c_str()));
        Broadcast(kFailedToConnectToMasterServer, Net::kIdConnectionAttemptFailed);
        m_PendingRegistration = false;
        m_Registered = false;
        return;
    case Net::kIdAlreadyConnected:
        Error("Already connected to the master server, the server probably hasn't cleaned up because of an abrupt "
              "disconnection.");
        Broadcast(kFailedToConnectToMasterServer, Net::kIdAlreadyConnected);
        m_PendingQuery = false;
        return;
    case Net::kIdDisconnectionNotification:
        Info("Disconnected from master server");
        Broadcast(kDisconnectedFromMasterServer, Net::kIdDisconnectionNotification);
        m_PendingQuery = false;
        return;
    case Net::kIdConnectionLost:
        // A server clears its flags and calls SendHostUpdate. Through ConnectForHost this
        // reconnects, and the accepted connection then replays RegisterHost with the stored game
        // type, name and comment.
        if (network != nullptr && network->IsServer())
        {
            Info("Lost connection to master server, reconnecting and resending host info");
            m_PendingRegistration = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            Broadcast(kDisconnectedFromMasterServer, Net::kIdConnectionLost);
            m_PendingQuery = false;
        }
        return;
    case Net::kIdConnectionBanned:
        ErrorString("Temporarily banned from the master server");
        Broadcast(kFailedToConnectToMasterServer, Net::kIdConnectionBanned);
        return;
    case Net::kIdDatabaseQueryResult:
        ProcessHostList(packet);
        return;
    case Net::kIdDatabaseUnknownTable:
        ErrorString("Unkown game type");
        return;
    case Net::kIdDatabaseIncorrectPassword:
        ErrorString("Incorrect master server password");
        return;
    case kIdRowIdentifier:
    {
        // Layout: one id byte, then a 32-bit identifier, which is stored as the row for later
        // updates and removal.
        Net::BitStream stream(packet.data.data(), packet.data.size());
        UInt32 rowID = 0;
        if (!stream.SkipBits(8) || !stream.ReadU32(rowID))
        {
            Error(Format("Malformed row identifier from the master server at %s", sender.c_str()));
            return;
        }
        Info(Format("Received identifier %u from master server", rowID));
        Broadcast(kMasterServerEvent, 3);
        m_RowID = static_cast<int>(rowID);
        return;
    }
    case kIdRedirect:
        ProcessRedirect(packet);
        return;
    case kIdTextMessage:
    {
        Net::BitStream stream(packet.data.data(), packet.data.size());
        UInt32 length = 0;
        // The text's length is bounded by the packet.
        if (!stream.SkipBits(8) || !stream.ReadU32(length) || length > stream.GetUnreadBits() / 8)
        {
            Error(Format("Malformed text message from the master server at %s", sender.c_str()));
            return;
        }
        // The text starts at byte 5, after the id byte and the 4 length bytes; a length of 3, for
        // example, needs 24 unread bits.
        if (length >= 1)
            LogString("Message from master server: " +
                      std::string(reinterpret_cast<const char*>(packet.data.data()) + 5, length));
        return;
    }
    default:
        Error(Format("Unknown message from master server (%s) %d", sender.c_str(), packet.data[0]));
        return;
    }
}

void MasterServerInterface::ProcessRedirect(const Net::Packet& packet)
{
    Net::BitStream stream(packet.data.data(), packet.data.size());
    Net::Address master, facilitator;
    // Layout: id byte, new master server address, new facilitator address.
    if (!stream.SkipBits(8) || !stream.ReadAddress(master) || !stream.ReadAddress(facilitator))
    {
        Error(Format("Malformed redirect from the master server at %s", packet.address.ToString().c_str()));
        return;
    }
    NetworkManager* network = NetworkManager::GetInstance();
    // The old address is kept so the manager can be told about it and, on a server, its connection
    // closed.
    const Net::Address old = m_MasterServerAddress;
    if (network != nullptr)
    {
        network->ChangeFacilitator(facilitator);
        network->SetOldMasterServerAddress(old);
    }
    SetMasterServerAddress(master);
    // Cleared so that the update sent next is not blocked by a stale pending flag.
    m_PendingRegistration = false;
    m_Registered = false;
    // A server resends its host row, which connects to the new address. A client drops its query
    // connection and repeats the last query with the stored game type.
    if (network != nullptr && network->IsServer())
    {
        network->GetPeer().CloseConnection(old, true);
        Info(Format("Redirecting master server host updates to %s", master.ToString().c_str()));
        Info(Format("Changing facilitator location to %s", facilitator.ToString().c_str()));
        SendHostUpdate();
    }
    else
    {
        Info(Format("Redirecting master server host list queries to %s", master.ToString().c_str()));
        Info(Format("Changing facilitator location to %s", facilitator.ToString().c_str()));
        CloseQueryConnection();
        RepeatQuery();
    }
}

void MasterServerInterface::ProcessHostList(const Net::Packet& packet)
{
    Info("Incoming host list query response from master server.");
    // Skips the id byte. The list is emptied before parsing, so a failed parse leaves it empty and
    // broadcasts event 4.
    Net::BitStream stream(packet.data.data() + 1, packet.data.size() - 1);
    Net::Table table;
    m_HostList.clear();
    if (!Net::LightweightDatabase::ReadTable(stream, table))
    {
        Broadcast(kMasterServerEvent, 4);
        return;
    }
    for (const Net::TableRow& row : table.rows)
    {
        // A missing column reads as an empty cell, which then fails the checks below instead of
        // going out of range.
        auto cell = [&](size_t index) -> const Net::Cell&
        {
            static const Net::Cell empty;
            return index < row.cells.size() ? row.cells[index] : empty;
        };
        const Net::Cell& ip = cell(9);
        // A row needs a text name, non-empty raw addresses, a nonzero port and a text host id; the
        // comment is optional.
        if (!IsText(cell(5)) || !ip.hasValue || ip.type != Net::CellType::kRaw || ip.raw.empty() ||
            AsInt(cell(10)) == 0 || !IsText(cell(12)))
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        host.natFlag = AsInt(cell(4));
        host.gameType = m_GameType;
        host.gameName = cell(5).text;
        host.connectedPlayers = AsInt(cell(6));
        host.playerLimit = AsInt(cell(7));
        host.port = AsInt(cell(10));
        host.passwordProtected = AsInt(cell(8)) != 0;
        host.comment = IsText(cell(11)) ? cell(11).text : std::string();
        host.hostId = cell(12).text;
        const size_t length = ip.raw.size();
        // Addresses come in 16-byte slots, as UpdateHostCells writes them. Each string ends at its
        // first zero byte or at the slot's end, and a slot that starts with zero ends the list, so
        // 32 bytes give at most two strings.
        if (length % 16 != 0)
            ErrorString(
                Format("Malformed data inside IP information packet. Size was %f", static_cast<double>(length)));
        else
            for (size_t slot = 0; slot < length; slot += 16)
            {
                if (ip.raw[slot] == 0)
                    break;
                size_t end = slot;
                while (end < slot + 16 && ip.raw[end] != 0)
                    ++end;
                host.addresses.emplace_back(reinterpret_cast<const char*>(ip.raw.data()) + slot, end - slot);
            }
        m_HostList.push_back(host);
        // One event per accepted host.
        Broadcast(kMasterServerEvent, 4);
    }
}
