#include "platform/temporaryfiles.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <unistd.h>

namespace zorvik {

namespace {

static_assert(sizeof(sigset_t) <= 128, "the saved mask must fit");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

/// Writers open at once are few (a list and its log, a merge); past these a
/// file is still written, only not removed on a signal.
constexpr int slotCount = 64;

enum SlotState : int { Free, Filling, Registered, Claimed };

struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};

Slot slots[slotCount];
/// Files being made and registered right now; the handler waits for none.
std::atomic<int> creating{0};
/// Set by the first handler: no file is made from then on.
std::atomic<bool> ending{false};

/// Every registered file removed, once files being made are registered.
void endAndUnlinkRegistered() noexcept
{
    ending.store(true);
    // Another thread between making a file and registering it finishes
    // that in a moment; a handler's own thread never is (it blocks these
    // signals then).
    while (creating.load() > 0) {
        const timespec pause{0, 1000000};
        (void)::nanosleep(&pause, nullptr);
    }
    for (Slot &slot : slots) {
        int expected = Registered;
        if (slot.state.compare_exchange_strong(expected, Claimed))
            (void)::unlink(slot.path);
    }
}

extern "C" void removeAndExit(int signal)
{
    endAndUnlinkRegistered();
    ::_exit(128 + signal);
}

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

TemporaryFileCreation::TemporaryFileCreation()
{
    const sigset_t set = endingSignals();
    (void)::pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t *>(m_mask));
    creating.fetch_add(1);
    m_ok = !ending.load();
}

TemporaryFileCreation::~TemporaryFileCreation()
{
    creating.fetch_sub(1);
    (void)::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t *>(m_mask), nullptr);
}

int registerTemporaryFile(const char *path) noexcept
{
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].state.store(Registered);
        return i;
    }
    return -1;
}

void unregisterTemporaryFile(int slot) noexcept
{
    if (slot < 0 || slot >= slotCount)
        return;
    // A slot a handler has claimed stays claimed: the program is ending.
    int expected = Registered;
    (void)slots[slot].state.compare_exchange_strong(expected, Free);
}

void removeTemporaryFiles() noexcept
{
    endAndUnlinkRegistered();
}

void removeTemporaryFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = removeAndExit;
    action.sa_mask = endingSignals();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        (void)::sigaction(signal, &action, nullptr);
}

} // namespace zorvik
