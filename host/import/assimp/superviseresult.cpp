/*
 * Carries one framed result from a child to its host over a pipe while draining a second pipe of
 * printed text. send_result writes the frame in the child; collect polls both pipes from one loop
 * in the host, so a child filling either pipe is not left blocked behind the other. Incoming keeps
 * the frame's progress between partial reads, and its completeness decides when the loop may stop
 * early.
 */
#include "host/import/assimp/superviseresult.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace supervised
{

namespace
{

constexpr size_t header_size = 1 + sizeof(uint64_t);

bool write_all(int fd, const char* data, size_t size)
{
    // A pipe may accept only part of the data, so each pass continues after the bytes already
    // taken.
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The framed result as it arrives: its header, then its bytes read straight into place. The
// room grows with what arrives, never by the count alone: a child whose memory the reader
// damaged may send any count.
class Incoming
{
public:
    explicit Incoming(std::string& bytes) : bytes_(bytes) {}

    // The header test matters for an empty result: size_ and filled_ are both 0 before anything
    // has arrived, and still equal once a header announcing 0 bytes is in.
    bool complete() const { return header_at_ == header_size && filled_ == size_; }
    Outcome outcome() const { return static_cast<Outcome>(header_[0]); }

    // Reads what the pipe holds; false at its end.
    bool read_from(int fd)
    {
        // Room grows by at most 16 MiB, and only once the previous room is full: a 40 MiB result
        // makes the string 16, 32, then 40 MiB long.
        constexpr size_t step = size_t(16) << 20;
        char* into = header_ + header_at_;
        // Until the header is whole, only its missing bytes are asked for, so no result byte can
        // land in it.
        size_t room = header_size - header_at_;
        if (header_at_ == header_size)
        {
            if (bytes_.size() == filled_)
                bytes_.resize(filled_ + std::min<uint64_t>(size_ - filled_, step));
            into = bytes_.data() + filled_;
            room = bytes_.size() - filled_;
        }
        const ssize_t n = read(fd, into, room);
        // An interrupted or empty read leaves the pipe open for another poll; other errors count
        // as its end.
        if (n < 0)
            return errno == EINTR || errno == EAGAIN;
        if (n == 0)
            return false;
        if (header_at_ < header_size)
        {
            header_at_ += static_cast<size_t>(n);
            if (header_at_ == header_size)
                std::memcpy(&size_, header_ + 1, sizeof size_);
        }
        else
            filled_ += static_cast<size_t>(n);
        return true;
    }

private:
    std::string& bytes_;
    char header_[header_size] = {};
    size_t header_at_ = 0;
    uint64_t size_ = 0;
    size_t filled_ = 0;
};

enum class Printed
{
    got,
    nothing_yet,
    ended
};

// Reads what the child printed, keeping at most diagnostics_room bytes of it.
Printed read_printed(int fd, std::string& into)
{
    char chunk[16384];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return Printed::nothing_yet;
    if (n <= 0)
        return Printed::ended;
    // Text past the limit is still read, then dropped, so the child can go on printing. With 60000
    // bytes kept and 16384 read, 5536 are appended; the inner min keeps the subtraction from
    // wrapping below zero.
    into.append(chunk, std::min(static_cast<size_t>(n), diagnostics_room - std::min(diagnostics_room, into.size())));
    return Printed::got;
}

} // namespace

bool send_result(int fd, Outcome outcome, const std::string& bytes)
{
    std::fflush(nullptr);
    char header[header_size];
    header[0] = outcome;
    const uint64_t size = bytes.size();
    std::memcpy(header + 1, &size, sizeof size);
    return write_all(fd, header, sizeof header) && write_all(fd, bytes.data(), bytes.size());
}

Collected collect(int result_fd, int diagnostics_fd, unsigned timeout_seconds)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(timeout_seconds);
    Collected got;
    Incoming incoming(got.bytes);
    pollfd fds[2] = {{result_fd, POLLIN, 0}, {diagnostics_fd, POLLIN, 0}};
    while (!incoming.complete() && (fds[0].fd >= 0 || fds[1].fd >= 0))
    {
        int wait_ms = -1;
        if (timeout_seconds > 0)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0)
            {
                got.timed_out = true;
                return got;
            }
            // The cap keeps a long limit within poll's int; the loop then works out the remaining
            // time again.
            wait_ms = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
        }
        if (poll(fds, 2, wait_ms) < 0 && errno != EINTR)
            break;
        // Any event leads to a read, including a hang-up, whose end of file sets the descriptor to
        // -1; poll skips negative descriptors.
        if (fds[0].fd >= 0 && fds[0].revents && !incoming.read_from(result_fd))
            fds[0].fd = -1;
        if (fds[1].fd >= 0 && fds[1].revents && read_printed(diagnostics_fd, got.diagnostics) == Printed::ended)
            fds[1].fd = -1;
    }
    if (incoming.complete())
    {
        got.complete = true;
        got.outcome = incoming.outcome();
        // Printed before the result was sent: all of it is in the pipe, and nothing more is
        // waited for.
        if (fds[1].fd >= 0 && fcntl(diagnostics_fd, F_SETFL, O_NONBLOCK) == 0)
            while (read_printed(diagnostics_fd, got.diagnostics) == Printed::got)
            {
            }
    }
    return got;
}

} // namespace supervised
