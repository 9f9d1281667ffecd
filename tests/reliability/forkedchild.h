#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvik::test {

/// A function run in a forked child; its int is the child's exit code. The
/// child never returns into the test: a failure there ends it with code 99.
class ForkedChild {
public:
    explicit ForkedChild(const std::function<int()> &body)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            int code = 99;
            try {
                code = body();
            } catch (...) {
            }
            ::_exit(code);
        }
    }
    ~ForkedChild()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            (void)wait();
        }
    }
    ForkedChild(const ForkedChild &) = delete;
    ForkedChild &operator=(const ForkedChild &) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    void kill() const { ::kill(m_pid, SIGKILL); }
    /// The raw waitpid status.
    int wait()
    {
        int status = 0;
        if (!m_reaped && ::waitpid(m_pid, &status, 0) == m_pid) {
            m_reaped = true;
            m_status = status;
        }
        return m_status;
    }
    /// The exit code, or -signal for a child a signal ended.
    int result()
    {
        const int status = wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};

/// A pipe whose ends are closed with it; one byte through it is a signal
/// between parent and child.
class SignalPipe {
public:
    SignalPipe() { (void)::pipe(m_fds); }
    ~SignalPipe()
    {
        closeRead();
        closeWrite();
    }
    SignalPipe(const SignalPipe &) = delete;
    SignalPipe &operator=(const SignalPipe &) = delete;

    int readFd() const { return m_fds[0]; }
    int writeFd() const { return m_fds[1]; }
    void send(char byte = 's') const { (void)::write(m_fds[1], &byte, 1); }
    /// The next byte, or 0 once every writer has closed its end.
    char receive() const
    {
        char byte = 0;
        return ::read(m_fds[0], &byte, 1) == 1 ? byte : 0;
    }
    void closeRead()
    {
        if (m_fds[0] >= 0)
            ::close(m_fds[0]);
        m_fds[0] = -1;
    }
    void closeWrite()
    {
        if (m_fds[1] >= 0)
            ::close(m_fds[1]);
        m_fds[1] = -1;
    }

private:
    int m_fds[2] = {-1, -1};
};

namespace detail {
inline int freezeFd = -1;
/// SIGXFSZ arrives inside the write that would pass the limit: tell the
/// parent and wait there, halfway through the file, for its SIGKILL.
inline void freezeAtLimit(int)
{
    const char byte = 'f';
    (void)::write(freezeFd, &byte, 1);
    for (;;)
        ::pause();
}
} // namespace detail

/// In a child: the first write that would make any file longer than
/// `bytes` stops the child where it stands and sends a byte to `fd`.
inline void freezeWhenAFilePasses(rlim_t bytes, int fd)
{
    detail::freezeFd = fd;
    struct sigaction action {};
    action.sa_handler = detail::freezeAtLimit;
    ::sigaction(SIGXFSZ, &action, nullptr);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace zorvik::test
