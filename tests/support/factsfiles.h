#pragma once

#include "listfile/factsfile.h"
#include "listfile/listrecord.h"
#include "listlines.h"
#include "platform/crc16.h"
#include "platform/fileinfo.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace zorvik::test {

/// The file's modification time to the nanosecond.
inline std::int64_t modifiedNsOf(const QString &path)
{
    const Result<FileFacts> facts = fileFacts(path);
    EXPECT_TRUE(facts.ok()) << path.toStdString();
    return facts ? facts->modifiedNs : 0;
}

/// Sets the file's modification time back to `ns` exactly, as `touch -d` would.
inline void setModifiedNs(const QString &path, std::int64_t ns)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

/// Writes the list of `records` at `listPath` and, through the facts file
/// writer, the facts of their files as they are now, with their hashes when
/// `withHash`.
inline void writeListAndFacts(const QString &listPath, const std::vector<ListRecord> &records, bool withHash)
{
    QFile list(listPath);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(listLines(records));
    list.close();
    FactsTable table;
    for (const ListRecord &r : records) {
        const QString path = joinPath(r.Folder, r.FileName);
        const Result<FileFacts> facts = fileFacts(path);
        ASSERT_TRUE(facts.ok()) << path.toStdString();
        RecordFacts exact{facts->length, facts->modifiedNs, {}};
        NoProgress progress;
        if (withHash)
            exact.hash = SumsOfFile(path, progress).value().hash;
        table.records.push_back(exact);
    }
    const Result<ListIdentity> identity = identifyList(listPath);
    ASSERT_TRUE(identity.ok()) << identity.failure().reason.toStdString();
    table.list = *identity;
    ASSERT_TRUE(writeFactsBeside(listPath, table).ok());
}

} // namespace zorvik::test
