#pragma once

#include "viewer/recordstore.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

namespace zorvik::cli {

/// Parses a subcommand's words (those after its name) with `parser`, which
/// holds the subcommand's options. Gives the exit status when the command is
/// to end here: -h/--help (the usage on standard output, 0) or bad usage
/// (what is wrong, then the usage, on standard error, 2).
std::optional<int> parseSubcommand(QCommandLineParser &parser, const char *usage, const QStringList &arguments,
                                   qsizetype positionalCount);

/// A list named on the command line: its records read whole, and whether
/// it broke off (the broken-list message or the system's reason was then
/// printed on standard error).
struct ListArgument {
    std::shared_ptr<const RecordStore> store;
    bool whole = false;
};
ListArgument readListArgument(const QString &path);

/// Standard output in large blocks: rows are appended, and written once a block is full.
class RowOutput {
public:
    RowOutput();
    ~RowOutput();
    std::string &buffer() { return m_buffer; }
    /// Writes the block out once it is full.
    void flushIfFull()
    {
        if (m_buffer.size() >= blockSize)
            flush();
    }
    void flush();

private:
    static constexpr std::size_t blockSize = 1 << 20;
    std::string m_buffer;
};

} // namespace zorvik::cli
