#pragma once

namespace zorvik {

/// The unfinished files writers keep beside their targets, known here so a
/// signal that ends the program, or the window's own close, can remove them:
/// a killed merge must not leave gigabytes of hidden files behind.
///
/// A signal handler may only call async-signal-safe functions, so nothing
/// here allocates or locks once registered: each file's name lives in a slot
/// of a fixed table, copied there when the file is made, and a slot's state
/// is a lock-free atomic. The handler claims each registered slot (so its
/// owner cannot free or reuse it under the handler), unlinks the name and
/// ends the program with _exit(128 + signal). A file is made and registered
/// as one step (beginTemporaryFile/endTemporaryFile) that the handler waits
/// for, so no file is made that the handler would miss.
class TemporaryFileCreation {
public:
    /// The calling thread will not take TERM, INT or HUP until the object
    /// ends, and a handler on another thread waits for it. ok() is false
    /// when the program is already ending on such a signal.
    TemporaryFileCreation();
    ~TemporaryFileCreation();
    TemporaryFileCreation(const TemporaryFileCreation &) = delete;
    TemporaryFileCreation &operator=(const TemporaryFileCreation &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    unsigned char m_mask[128]; ///< the thread's earlier signal mask (a sigset_t)
};

/// Registers `path` (a file just made, inside a TemporaryFileCreation);
/// gives its slot, or -1 when the table is full or the name too long, in
/// which case a signal leaves that one file.
int registerTemporaryFile(const char *path) noexcept;
/// The file is gone or has its final name: a signal no longer removes it.
void unregisterTemporaryFile(int slot) noexcept;
/// Removes every registered file now and forgets them: for a program ending
/// on its own while work still writes (the window closed under it).
void removeTemporaryFiles() noexcept;
/// From now on TERM, INT and HUP remove the registered files and end the
/// program with exit status 128 + the signal's number.
void removeTemporaryFilesOnSignals();

} // namespace zorvik
