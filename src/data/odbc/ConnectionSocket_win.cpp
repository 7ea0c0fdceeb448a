#include "data/odbc/ConnectionSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// After the socket headers, which it needs.
#include <iphlpapi.h>

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

/// One TCP connection by its two ends; IPv4 addresses fill the first four bytes. The system documents only the low
/// 16 bits of a port field (the others may hold anything): only those are kept.
struct Ends {
    ULONG Family = AF_INET;
    std::array<unsigned char, 16> Local{};
    std::array<unsigned char, 16> Remote{};
    DWORD LocalPort = 0;
    DWORD RemotePort = 0;

    template <typename Address>
    static Ends Of(ULONG AFamily, const Address& ALocal, DWORD ALocalPort, const Address& ARemote, DWORD ARemotePort) {
        static_assert(sizeof(Address) <= 16);
        Ends key;
        key.Family = AFamily;
        std::memcpy(key.Local.data(), &ALocal, sizeof(Address));
        std::memcpy(key.Remote.data(), &ARemote, sizeof(Address));
        key.LocalPort = ALocalPort & 0xFFFF;
        key.RemotePort = ARemotePort & 0xFFFF;
        return key;
    }

    bool operator<(const Ends& AOther) const {
        return std::tie(Family, Local, LocalPort, Remote, RemotePort) <
               std::tie(AOther.Family, AOther.Local, AOther.LocalPort, AOther.Remote, AOther.RemotePort);
    }
};

/// A connection's state (MIB_TCP_STATE_*) and the process that owns it.
struct Row {
    DWORD State = 0;
    DWORD Owner = 0;
};

using Connections = std::map<Ends, Row>;

/// A table row's connection, IPv4 or IPv6.
std::pair<Ends, Row> Entry(const MIB_TCPROW_OWNER_PID& ARow) {
    return {Ends::Of(AF_INET, ARow.dwLocalAddr, ARow.dwLocalPort, ARow.dwRemoteAddr, ARow.dwRemotePort),
            {ARow.dwState, ARow.dwOwningPid}};
}
std::pair<Ends, Row> Entry(const MIB_TCP6ROW_OWNER_PID& ARow) {
    return {Ends::Of(AF_INET6, ARow.ucLocalAddr, ARow.dwLocalPort, ARow.ucRemoteAddr, ARow.dwRemotePort),
            {ARow.dwState, ARow.dwOwningPid}};
}

/// The table of layout Table for AFamily, read into a buffer grown until it holds the whole table; none when it cannot
/// be read.
template <typename Table> std::optional<Connections> ReadTable(ULONG AFamily) {
    std::vector<char> buffer(16384);
    for (int attempt = 0; attempt <= 3; ++attempt) {
        DWORD size = DWORD(buffer.size());
        const DWORD result =
            GetExtendedTcpTable(buffer.data(), &size, FALSE, AFamily, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
        if (result == NO_ERROR) {
            Connections found;
            const auto* list = reinterpret_cast<const Table*>(buffer.data());
            for (DWORD i = 0; i < list->dwNumEntries; ++i) {
                found.insert(Entry(list->table[i]));
            }
            return found;
        }
        if (result != ERROR_INSUFFICIENT_BUFFER) {
            return std::nullopt;
        }
        // Connections may open between the two calls: room for a few more.
        buffer.resize(size + 4096);
    }
    return std::nullopt;
}

/// The system's TCP connections of one address family with their states and owners, the listening ends left out.
/// Not the table of every end: it also holds the closed connections a machine keeps for minutes, by the thousand
/// after a burst of short ones, which under Wine make a read cost ten milliseconds, and a second with owners (Wine
/// lists only open connections in this one).
std::optional<Connections> Table(ULONG AFamily) {
    if (AFamily == AF_INET) {
        return ReadTable<MIB_TCPTABLE_OWNER_PID>(AFamily);
    }
    return ReadTable<MIB_TCP6TABLE_OWNER_PID>(AFamily);
}

/// Every TCP connection of the system, of both families.
Connections All() {
    Connections found = Table(AF_INET).value_or(Connections{});
    found.merge(Table(AF_INET6).value_or(Connections{}));
    return found;
}

} // namespace

/// The driver's socket is not ours to query: its connection is found, and watched, in the system's TCP table. The
/// table is the whole machine's: only a connection that belongs to this process is taken.
struct ConnectionSocket::Tracking {
    std::set<Ends> Before;
    std::optional<Ends> Watched;
};

ConnectionSocket::ConnectionSocket() : State(std::make_unique<Tracking>()) {
    for (const auto& connection : All()) {
        State->Before.insert(connection.first);
    }
}

ConnectionSocket::~ConnectionSocket() = default;

void ConnectionSocket::Identify() {
    // The server's end of a loopback connection is the server's, a connection another program opened meanwhile that
    // program's.
    std::vector<Ends> opened;
    for (const auto& [connection, seen] : All()) {
        if (State->Before.count(connection) == 0 && seen.State == MIB_TCP_STATE_ESTAB &&
            seen.Owner == GetCurrentProcessId()) {
            opened.push_back(connection);
        }
    }
    State->Before.clear();
    if (opened.size() == 1) {
        State->Watched = opened.front();
    }
}

bool ConnectionSocket::Closed() {
    if (!State->Watched) {
        return false;
    }
    const auto now = Table(State->Watched->Family);
    // An unreadable table says nothing: only a table without the connection, or with it past its open state, counts.
    if (!now) {
        return false;
    }
    const auto connection = now->find(*State->Watched);
    return connection == now->end() || connection->second.State != MIB_TCP_STATE_ESTAB;
}
