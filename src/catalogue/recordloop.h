#pragma once

#include "catalogue/writecatalogue.h"
#include "listfile/factsfile.h"
#include "listfile/listfilewriter.h"
#include "listfile/listnames.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace zorvik {

/// A position the file list does not have: told as "no files".
Failure invalidIndex();

/// `name` inside `folder` as read from the file system: folder + "/" + name, as joinPath joins texts.
QByteArray joinRawPath(const QByteArray &folder, const QByteArray &name);

/// What the records of one write-out came to: what the outcome shows is
/// written into it as the loop goes, the rest is kept here.
struct RecordTally {
    explicit RecordTally(CatalogueOutcome &into) : outcome(into) {}

    /// Its last selected entry, the damaged and unreadable archives, the
    /// files listed unread, the left out and the folders not read.
    CatalogueOutcome &outcome;
    int written = 0;
    QStringList damageLines; ///< damaged and unreadable archives, in list order
    std::vector<RecordFacts> facts; ///< one per record written, in list order
    std::optional<Failure> failure;
    bool cancelled = false;
    qint64 found = 0;
    qint64 bytesFound = 0;
    qint64 bytesShown = 0; ///< the bytes listed or summed so far, inside the file being summed too
    qint64 bytesTotal = 0; ///< the bytes to sum, when counted before the start; else 0
};

class RecordBuilder;
class StopAsker;
struct FileBatch;

/// The middle of the write-out, on the worker: one record for every chosen
/// position, then (with sub-folders) for every file below.
class RecordLoop {
public:
    RecordLoop(const CatalogueRequest &request, PlatformServices &services, ListFileWriter &writer,
               const QString &drive, int first, int last, int crcWorkers, CatalogueOutcome &outcome)
        : m_request(request), m_services(services), m_writer(writer), m_drive(drive), m_first(first), m_last(last),
          m_crcWorkers(crcWorkers), m_tally(outcome)
    {
    }

    /// Done, or Cancelled when the user stopped it; a failure is in the tally's `failure`.
    WorkEnd run(Progress &progress)
    {
        loop(progress);
        return m_tally.cancelled ? WorkEnd::Cancelled : m_tally.failure ? WorkEnd::Failed : WorkEnd::Done;
    }
    RecordTally &tally() { return m_tally; }

private:
    void loop(Progress &progress);
    /// Every file of `batch`, the left-out named; false when the write-out ends.
    bool writeBatch(const FileBatch &batch, RecordBuilder &builder, StopAsker &stop);
    /// The bytes of the chosen entries, for a bar that goes by the bytes summed.
    qint64 entriesLength() const;
    /// The sub-folders of the catalogued folder, each folder's own files
    /// before its sub-folders, by name, depth first. Only the folders on the
    /// way down are held, so memory stays with the tree's shape, not its size.
    bool walkBelow(int topFd, const QByteArray &rawTop, bool topWritable, RecordBuilder &builder, StopAsker &stop);

    const CatalogueRequest &m_request;
    PlatformServices &m_services;
    ListFileWriter &m_writer;
    const QString &m_drive;
    int m_first = 0; ///< 1-based
    int m_last = 0;
    int m_crcWorkers = 0; ///< files summed at once ahead of the record being written

    RecordTally m_tally;
    qint64 m_total = -1; ///< the count of records to come, -1 while a walk finds them
    QString m_walkFolder; ///< the folder the walk reads, for its progress text
};

} // namespace zorvik
