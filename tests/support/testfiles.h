#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace zorvik::test {

/// A fresh temporary folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    QString path() const { return m_dir.path(); }
    /// Full path of `name` inside the folder.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    /// Writes bytes to `name` (creating sub-folders); returns the full path.
    QString write(const QString &name, const QByteArray &bytes) const;
    /// Sets a file's modification time (seconds since the epoch).
    void touch(const QString &name, std::int64_t secondsSinceEpoch) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readAll(const QString &path);

/// Creates an empty file under a raw name that need not be UTF-8 (no QString
/// names such a file); false when it cannot.
bool createRawName(const QString &folder, const QByteArray &name);

/// Path of a fixture in tests/data.
QString dataFile(const QString &name);

} // namespace zorvik::test
