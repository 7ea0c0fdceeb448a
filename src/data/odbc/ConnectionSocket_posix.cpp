/*
 * Finds the driver's socket among the process's own descriptors listed under /proc/self/fd, then
 * watches it. The constructor notes the inodes of the sockets open before the connect. Identify
 * takes the one new connected TCP socket and empties that list. Closed then checks that the
 * descriptor still names the same inode and polls it for a hang-up without reading.
 */
#include "data/odbc/ConnectionSocket.h"

#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <set>

namespace {

// Lets the unique_ptr close the directory stream on every return path of OpenSockets.
struct CloseDir {
    void operator()(DIR* ADir) const { closedir(ADir); }
};

/// The inode of each socket the process has open, by descriptor.
std::map<int, ino_t> OpenSockets() {
    std::map<int, ino_t> sockets;
    const std::unique_ptr<DIR, CloseDir> dir(opendir("/proc/self/fd"));
    if (!dir) {
        return sockets;
    }
    while (const dirent* entry = readdir(dir.get())) {
        char* end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        struct stat info {};
        // Entries that are not all digits, such as "." and "..", are skipped because end stays at
        // the start or stops short of the terminator; the directory stream's own descriptor is a
        // directory and fails S_ISSOCK.
        if (end != entry->d_name && *end == '\0' && fstat(int(descriptor), &info) == 0 && S_ISSOCK(info.st_mode)) {
            sockets.emplace(int(descriptor), info.st_ino);
        }
    }
    return sockets;
}

bool IsConnectedTcp(int ADescriptor) {
    int type = 0;
    socklen_t length = sizeof type;
    // Only a stream socket whose peer is IPv4 or IPv6 counts: an unconnected socket fails
    // getpeername, and a local one reports another family.
    if (getsockopt(ADescriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
        return false;
    }
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    return getpeername(ADescriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
           (peer.ss_family == AF_INET || peer.ss_family == AF_INET6);
}

} // namespace

/// Sockets by descriptor and inode, read from /proc/self/fd.
struct ConnectionSocket::Tracking {
    // Inodes of the sockets open before the connect; emptied by Identify once it has looked.
    std::set<ino_t> Before;
    int Descriptor = -1;
    // Compared in Closed, so a descriptor number reused for another file or socket counts as
    // closed.
    ino_t Inode = 0;
};

ConnectionSocket::ConnectionSocket() : State(std::make_unique<Tracking>()) {
    for (const auto& socket : OpenSockets()) {
        State->Before.insert(socket.second);
    }
}

ConnectionSocket::~ConnectionSocket() = default;

void ConnectionSocket::Identify() {
    int found = 0;
    for (const auto& [candidate, candidateInode] : OpenSockets()) {
        if (State->Before.count(candidateInode) == 0 && IsConnectedTcp(candidate)) {
            ++found;
            State->Descriptor = candidate;
            State->Inode = candidateInode;
        }
    }
    // With no new connection, or with several (say two), there is no telling which is the
    // driver's, so nothing is watched and Closed answers false.
    if (found != 1) {
        State->Descriptor = -1;
    }
    State->Before.clear();
}

bool ConnectionSocket::Closed() {
    const int descriptor = State->Descriptor;
    if (descriptor < 0) {
        return false;
    }
    struct stat info {};
    // The descriptor closed, no longer a socket, or naming another socket all mean the driver let
    // go of its connection.
    if (fstat(descriptor, &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_ino != State->Inode) {
        return true;
    }
    // The tail of an earlier reply may still wait unread: only the server's end of the stream, or a reset, counts.
    pollfd watched{descriptor, POLLRDHUP, 0};
    // The zero timeout makes the look immediate; POLLHUP and POLLERR are reported even though only
    // POLLRDHUP is requested.
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}
