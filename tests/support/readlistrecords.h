#pragma once

#include "listfile/listfilereader.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvik::test {

/// Every record of a list as the reader gives it back; a failed read fails
/// the test. Header only: only test targets that link the list library use it.
inline std::vector<ListRecord> readListRecords(const QString &path)
{
    std::vector<ListRecord> records;
    ListFileReader reader;
    EXPECT_TRUE(reader.open(path).ok());
    while (!reader.AtEnd()) {
        Result<ListRecord> record = reader.ReadListRecord();
        EXPECT_TRUE(record.ok());
        if (!record)
            break;
        records.push_back(record.value());
    }
    return records;
}

} // namespace zorvik::test
