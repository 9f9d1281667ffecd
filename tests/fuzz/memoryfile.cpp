/*
 * Refills one memfd for each input and hands out its path; a failed create, truncate or write
 * aborts the process.
 */
#include "fuzzcases.h"

#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace zorvik::fuzz {

namespace {

void writeAll(int fd, Input bytes, off_t at)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (written <= 0) {
            std::perror("memfd write");
            std::abort();
        }
        // pwrite may take only part: with 10 bytes and 4 written, 6 remain for at + 4.
        bytes = bytes.subspan(std::size_t(written));
        at += written;
    }
}

} // namespace

MemoryFile::MemoryFile() : m_fd(::memfd_create("fuzz-input", MFD_CLOEXEC))
{
    if (m_fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
}

MemoryFile::~MemoryFile() { ::close(m_fd); }

std::string MemoryFile::write(Input bytes, Input prefix)
{
    // Without this, a shorter input would keep the tail of a longer earlier one.
    if (::ftruncate(m_fd, 0) != 0) {
        std::perror("memfd truncate");
        std::abort();
    }
    writeAll(m_fd, prefix, 0);
    writeAll(m_fd, bytes, off_t(prefix.size()));
    return "/proc/self/fd/" + std::to_string(m_fd);
}

} // namespace zorvik::fuzz
