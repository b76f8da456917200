/*
 * Carries driver requests and answers over a Unix socket, one packet per message, for both ends.
 * On the caller's side exchange() connects on first need, sends, and polls until a deadline; the
 * descriptor then stays in a map under its vector until an error or a time-out drops it. On the
 * daemon's side listenForDriverCalls() yields the listening descriptor and serveDriverCalls() runs
 * one loop over it that answers clients, calls tick() and closes idle connections. That loop looks
 * at a stop flag, which the signal handler can set only once stopOnTermination() has been given
 * it.
 */
#include "platform/driver_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace quorvel::platform {

namespace {

// Serves both as the listen backlog and as the number of connections Clients holds; its poll list
// is one longer, because the listener sits at index 0.
constexpr int kMaxClients = 16;

bool socketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, since the last byte has to stay zero as the
    // terminator: with Linux's 108 bytes the longest path is 107.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int connectTo(const std::string& path)
{
    sockaddr_un address;
    if (!socketAddress(path, address)) return -1;
    // SOCK_SEQPACKET keeps message boundaries, so one recv() yields one whole message and no
    // length field is needed. Being non-blocking, connect() fails at once when the backlog is full
    // instead of holding the caller up.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool socketIsOurs(const std::string& path)
{
    struct stat info;
    // lstat() looks at the name itself, so a symbolic link fails S_ISSOCK even when it points to a
    // socket.
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == geteuid();
}

// A handler takes no context argument, so it reaches the caller's flag through this pointer. The
// flag must outlive the handlers.
volatile std::sig_atomic_t* stopFlag = nullptr;

void onTermination(int)
{
    if (stopFlag) *stopFlag = 1;
}

}  // namespace

void stopOnTermination(volatile std::sig_atomic_t& stop)
{
    // Set before the handlers are installed, so that a signal arriving straight afterwards is not
    // lost.
    stopFlag = &stop;
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void removeDriverSocket(const std::string& folder, int vector) { unlink(driverSocketPath(folder, vector).c_str()); }

std::int64_t monotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 12 s and 345678901 ns give 12345. The value counts from an arbitrary start and does not jump
    // when the wall clock is set, so it suits deadlines but not dates.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string logTimeStamp(std::int64_t calendarSeconds)
{
    auto now = static_cast<std::time_t>(calendarSeconds);
    std::tm utc;
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

std::string driverFolder()
{
    const char* named = std::getenv("QUORVEL_DRIVERS");
    if (named && *named) return named;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/quorvel";
    return "/tmp/quorvel-" + std::to_string(geteuid());
}

std::string driverSocketPath(const std::string& folder, int vector)
{
    char name[32];
    // The low byte in two hex digits: vector 5 gives "/vector-05h", and 0x166 gives the same name
    // as 0x66.
    std::snprintf(name, sizeof name, "/vector-%02Xh", static_cast<unsigned>(vector & 0xFF));
    return folder + name;
}

bool driverFolderIsPrivate(const std::string& folder, std::string& why)
{
    struct stat info;
    // lstat() again, so a link to a private folder is turned down as not being a folder.
    if (lstat(folder.c_str(), &info) != 0) {
        why = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        why = folder + " is not a folder";
        return false;
    }
    if (info.st_uid != geteuid()) {
        why = folder + " belongs to another user";
        return false;
    }
    // Any group or other bit is enough to refuse: 0750 & 077 leaves 050. The owner's own bits are
    // not looked at.
    if ((info.st_mode & 077) != 0) {
        why = folder + " is open to other users (it must be mode 0700)";
        return false;
    }
    return true;
}

// The back-off is divided by the clock speed: at speed 10 the 10000 ms become 1000 host ms. The
// inner max avoids a division by zero, the outer one keeps the pause at 1 ms or more.
SocketTransport::SocketTransport(std::string folder, int answerMs, int clockSpeed)
    : folder_(std::move(folder)), answerMs_(answerMs),
      backOffMs_(std::max(1, kDriverBackOffMs / std::max(1, clockSpeed)))
{
}

SocketTransport::~SocketTransport()
{
    for (auto& [vector, fd] : sockets_) close(fd);
}

void SocketTransport::drop(int vector)
{
    auto found = sockets_.find(vector);
    if (found == sockets_.end()) return;
    close(found->second);
    sockets_.erase(found);
}

int SocketTransport::connection(int vector)
{
    auto found = sockets_.find(vector);
    if (found != sockets_.end()) return found->second;
    std::string why;
    std::string path = driverSocketPath(folder_, vector);
    // Folder and socket are checked before each new connection, not for one already in the map.
    // The reason in why is discarded, because callers see only that nothing is there.
    if (!driverFolderIsPrivate(folder_, why) || !socketIsOurs(path)) return -1;
    int fd = connectTo(path);
    if (fd >= 0) sockets_[vector] = fd;
    return fd;
}

// One request and its answer within answerMs_. A connection that broke
// (the daemon restarted) is tried once afresh.
bool SocketTransport::exchange(int vector, const std::string& request, std::string& answer)
{
    std::int64_t start = monotonicMs();
    // Stays false during a back-off and after a time-out, so nothingThere() tells a missing daemon
    // from a slow one.
    nothingThere_ = false;
    auto backOff = backOffUntil_.find(vector);
    if (backOff != backOffUntil_.end() && start < backOff->second) return false;
    // Both attempts share the deadline taken from start, so a reconnect does not double the wait.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = connection(vector);
        if (fd < 0) {
            nothingThere_ = true;
            return false;
        }
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
            static_cast<ssize_t>(request.size())) {
            drop(vector);
            continue;
        }
        char buffer[kMaxWireMessage + 1];
        while (true) {
            // Worked out afresh on each pass, so interrupted polls cannot stretch the wait: with
            // 50 ms allowed and 30 gone, 20 are left.
            int left = static_cast<int>(start + answerMs_ - monotonicMs());
            pollfd waiting{fd, POLLIN, 0};
            if (left <= 0 || poll(&waiting, 1, left) == 0) {
                drop(vector);  // a late answer must not be taken for the next one
                backOffUntil_[vector] = monotonicMs() + backOffMs_;
                return false;
            }
            ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            // A poll() cut short by a signal also ends up here with EAGAIN, and goes round again
            // with what is left of the time.
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // Zero means the daemon closed its end. This leaves only the inner loop, so the
            // connection is dropped and the request sent once more if an attempt remains; the
            // daemon may thus see it twice.
            if (got <= 0) break;
            answer.assign(buffer, static_cast<std::size_t>(got));
            return true;
        }
        drop(vector);
    }
    return false;
}

int listenForDriverCalls(const std::string& folder, int vector, std::string& why)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return -1;
    }
    // Checked after mkdir() because EEXIST says nothing about what is there or whose it is.
    if (!driverFolderIsPrivate(folder, why)) return -1;
    std::string path = driverSocketPath(folder, vector);
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        why = path + ": name too long for a socket";
        return -1;
    }
    // A connection that succeeds proves a live listener. This must come before the unlink(), which
    // would otherwise take the name away from a running daemon.
    int other = connectTo(path);
    if (other >= 0) {
        close(other);
        why = "another qvdrv already holds " + path;
        return -1;
    }
    unlink(path.c_str());  // left by a daemon that ended without cleaning up
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The umask makes bind() create the socket closed to others from the start, with no gap before
    // the chmod(). It belongs to the whole process, so it is put back at once.
    mode_t previous = umask(077);
    bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(previous);
    if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, kMaxClients) != 0) {
        why = "cannot listen on " + path + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

namespace {

// The callers' connections, each with the time of its last request.
class Clients {
public:
    // fds_ and lastMs_ run in parallel, and entry 0 is the listener, whose time is only a filler
    // that keeps the indexes equal.
    Clients(int listener, std::int64_t idleMs) : idleMs_(idleMs), fds_{{listener, POLLIN, 0}}, lastMs_{0} {}
    ~Clients()
    {
        // Starts at 1, since the listener stays the caller's to close.
        for (std::size_t i = 1; i < fds_.size(); ++i) close(fds_[i].fd);
    }
    std::vector<pollfd>& fds() { return fds_; }
    // Every caller waiting gets in: when every place is taken, the one idle
    // longest makes room.
    void accept(std::int64_t nowMs)
    {
        for (int client; (client = accept4(fds_[0].fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
            // With the listener and 16 clients the size is 17, which is above 16, so one goes
            // before the newcomer is added.
            if (fds_.size() > static_cast<std::size_t>(kMaxClients)) drop(longestIdle());
            fds_.push_back({client, POLLIN, 0});
            lastMs_.push_back(nowMs);
        }
    }
    void heard(std::size_t i, std::int64_t nowMs) { lastMs_[i] = nowMs; }
    void drop(std::size_t i)
    {
        close(fds_[i].fd);
        fds_.erase(fds_.begin() + static_cast<std::ptrdiff_t>(i));
        lastMs_.erase(lastMs_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void dropIdle(std::int64_t nowMs)
    {
        // Runs backwards because drop() moves later entries down; those still to be visited keep
        // their indexes.
        for (std::size_t i = fds_.size(); i-- > 1;)
            if (nowMs - lastMs_[i] >= idleMs_) drop(i);
    }

private:
    std::size_t longestIdle() const
    {
        // Needs at least one client. accept() asks only when the places are full.
        std::size_t oldest = 1;
        for (std::size_t i = 2; i < fds_.size(); ++i)
            if (lastMs_[i] < lastMs_[oldest]) oldest = i;
        return oldest;
    }
    std::int64_t idleMs_;
    std::vector<pollfd> fds_;
    std::vector<std::int64_t> lastMs_;
};

}  // namespace

void serveDriverCalls(int listener, const std::function<std::string(std::string_view)>& answer,
                      const std::function<void()>& tick, int tickMs, const volatile std::sig_atomic_t& stop,
                      std::int64_t idleMs)
{
    Clients clients(listener, idleMs);
    std::vector<pollfd>& fds = clients.fds();
    // Due at once, so tick() runs before the first request is answered.
    std::int64_t nextTick = monotonicMs();
    char buffer[kMaxWireMessage + 1];
    while (!stop) {
        std::int64_t now = monotonicMs();
        if (now >= nextTick) {
            tick();
            clients.dropIdle(now);
            nextTick = now + tickMs;
        }
        int wait = static_cast<int>(std::max<std::int64_t>(0, nextTick - monotonicMs()));
        // Time-outs and interrupted polls both go back to the top, where stop and the tick are
        // looked at again.
        if (poll(fds.data(), fds.size(), wait) <= 0) continue;
        now = monotonicMs();
        // Remembered here but acted on after the loop: accept() may drop and append entries, which
        // would upset the indexes being walked.
        bool newCaller = fds[0].revents & POLLIN;
        for (std::size_t i = fds.size(); i-- > 1;) {
            if (!fds[i].revents) continue;
            // With MSG_TRUNC the result is the packet's real length, even beyond the buffer, which
            // is how an overlong request is recognised below.
            ssize_t got = recv(fds[i].fd, buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got <= 0) {
                clients.drop(i);
                continue;
            }
            clients.heard(i, now);
            std::string reply = static_cast<std::size_t>(got) > kMaxWireMessage
                                    ? std::string("ERR request too long")
                                    : answer(std::string_view(buffer, static_cast<std::size_t>(got)));
            send(fds[i].fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (newCaller) clients.accept(now);
    }
}

}  // namespace quorvel::platform
