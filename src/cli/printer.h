#pragma once

#include "compare/pairing.h"
#include "listfile/recordstore.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zorvik::cli {

/// Everything the command line prints: its one escaping of fields and names,
/// standard output with its line ends, and standard error. A failed write on
/// standard output is kept, later output dropped, and said once by finish(),
/// so no command ends as done with its output cut short.
class Printer {
public:
    /// A field as one tab-separated column: a tab, line end or backslash inside
    /// it is written as its escape, so every record stays one line.
    static void appendEscaped(std::string &line, std::string_view field);
    /// The same for a text (a path, a name), written as UTF-8.
    static void appendEscaped(std::string &line, const QString &text);
    /// The record's six fields in the list's order, escaped, tab-separated (no line end).
    static void appendRecordFields(std::string &line, const RecordStore &store, std::size_t record);

    /// One pair row: its number, the base record's name and folder, the
    /// compared record's name and folder, the base record's date and CRC,
    /// each escaped, then the pair's certainty word, tab-separated, then a line end.
    static void appendPairLine(std::string &line, const RecordStore &base, const RecordStore &compared,
                               const ListPair &pair, std::size_t number);

    /// One line of six fields (appendRecordFields) for each of `records`, in their order.
    void recordLines(const RecordStore &store, std::span<const std::uint32_t> records);
    /// The same for every record of the store.
    void allRecordLines(const RecordStore &store);
    /// One line (appendPairLine) for each pair, numbered from 1.
    void pairLines(const RecordStore &base, const RecordStore &compared, std::span<const ListPair> pairs);

    /// Bytes to standard output as they are (nothing once a write failed).
    void write(std::string_view bytes);
    /// A text and a line end to standard output, in the system's encoding of names.
    void line(const QString &text);
    /// A text and a line end to standard error; nothing can be done when that fails.
    void error(const QString &text);
    /// Bytes as they are and a line end to standard error: a name that is no
    /// UTF-8 shown as the file system holds it.
    void errorBytes(std::string_view bytes);
    /// Redraws the one progress line of standard error in place (a terminal's).
    void progressLine(const QString &text);
    /// Clears the progress line, before any message follows it.
    void endProgressLine();
    /// Sends what standard output holds on, before a message on standard error that follows it.
    void flush();

    /// Flushes standard output. Gives `status` when everything printed there
    /// arrived; otherwise says "write error" with the reason on standard error
    /// (a reader gone from a pipe is no news to anyone) and gives ExitFailed.
    int finish(int status);

private:
    void keepFailure();
    /// Writes the lines `appendLine(out, i)` makes for i in [0, count), in
    /// order; blocks of them are made on several threads.
    template <typename AppendLine>
    void linesInBlocks(std::size_t count, const AppendLine &appendLine);

    /// The errno of the first failed write on standard output, 0 while none failed.
    std::atomic<int> m_failure{0};
};

/// The program's printer.
Printer &printer();

/// The program's printer as the commands use it: a line on standard output
/// or standard error (Printer::line, Printer::error), bytes to standard output
/// (Printer::write), a field or a record's fields escaped.
void printOut(const QString &text);
void printError(const QString &text);
void writeOut(std::string_view bytes);
void appendEscaped(std::string &line, std::string_view field);
void appendRecordFields(std::string &line, const RecordStore &store, std::size_t record);

} // namespace zorvik::cli
