#include "compare/renameplan.h"

#include "listfile/listfilereader.h"
#include "listfile/listfilewriter.h"
#include "platform/fileinfo.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

bool isPlainFolder(const QString &folder)
{
    return folder.startsWith(QLatin1Char('/')) && !folder.contains(QChar(u'\0'));
}

bool isRecordableText(const QString &text)
{
    return !text.contains(QLatin1Char('"')) && QStringView(text).isValidUtf16();
}

namespace {

/// A name in its folder. Plain names hold no NUL, so the last NUL splits the key.
QString keyOf(const QString &folder, const QString &name) { return folder + QChar(u'\0') + name; }

constexpr std::size_t none = PlannedRename::noRow;

/// The heading record that tells an undo file from any other list.
constexpr auto undoHeading = std::array{u"ZorvikUndo", u"before", u"after"};

void markRefusedNames(std::vector<PlannedRename> &rows)
{
    // Names from lists are outside input: neither may lead out of the folder,
    // and a rename the undo file could not record is never made.
    for (PlannedRename &p : rows) {
        const PairRename &r = p.rename;
        if (!isPlainFolder(r.folder) || !isPlainFileName(r.oldName) || !isPlainFileName(r.newName)
            || !isRecordableText(r.folder) || !isRecordableText(r.oldName) || !isRecordableText(r.newName))
            p.mark = RenameMark::RefusedName;
        else if (p.rename.oldName == p.rename.newName)
            p.mark = RenameMark::Unchanged;
    }
}

/// Returns for each row the row it is a copy of, `none` for most.
std::vector<std::size_t> markSameSources(std::vector<PlannedRename> &rows)
{
    const std::size_t n = rows.size();
    // One file, several rows: one name for it is a single rename, several names an open question.
    std::vector<std::size_t> duplicateOf(n, none);
    QHash<QString, std::vector<std::size_t>> bySource;
    for (std::size_t i = 0; i < n; ++i)
        if (rows[i].mark != RenameMark::RefusedName && rows[i].mark != RenameMark::ContentDiffers
            && rows[i].mark != RenameMark::Unconfirmed)
            bySource[keyOf(rows[i].rename.folder, rows[i].rename.oldName)].push_back(i);
    for (const std::vector<std::size_t> &group : std::as_const(bySource)) {
        if (group.size() < 2)
            continue;
        bool oneName = true;
        for (const std::size_t i : group)
            oneName = oneName && rows[i].rename.newName == rows[group[0]].rename.newName;
        for (const std::size_t i : group) {
            if (rows[i].mark != RenameMark::Ready || i == group[0])
                continue;
            if (oneName) {
                rows[i].mark = RenameMark::Duplicate;
                duplicateOf[i] = group[0];
            } else {
                rows[i].mark = RenameMark::SameSource;
            }
        }
        if (!oneName && rows[group[0]].mark == RenameMark::Ready)
            rows[group[0]].mark = RenameMark::SameSource;
    }
    return duplicateOf;
}

void markSameTargetsAndMissingSources(std::vector<PlannedRename> &rows, PlatformServices &services)
{
    const std::size_t n = rows.size();
    QHash<QString, std::vector<std::size_t>> byTarget;
    for (std::size_t i = 0; i < n; ++i)
        if (rows[i].mark == RenameMark::Ready)
            byTarget[keyOf(rows[i].rename.folder, rows[i].rename.newName)].push_back(i);
    for (const std::vector<std::size_t> &group : std::as_const(byTarget))
        if (group.size() > 1)
            for (const std::size_t i : group)
                rows[i].mark = RenameMark::SameTarget;

    for (PlannedRename &p : rows)
        if (p.mark == RenameMark::Ready && !services.nameTaken(joinPath(p.rename.folder, p.rename.oldName)))
            p.mark = RenameMark::SourceMissing;
}

/// Returns for each Ready row the row it waits for, `none` when it waits for none.
std::vector<std::size_t> findWaits(std::vector<PlannedRename> &rows, PlatformServices &services)
{
    const std::size_t n = rows.size();
    // The rows still Ready rename distinct files to distinct names. A taken
    // new name is freed only by the Ready row that renames that file away:
    // each row waits for at most one other, so the waits form chains and cycles.
    QHash<QString, std::size_t> readySource;
    for (std::size_t i = 0; i < n; ++i)
        if (rows[i].mark == RenameMark::Ready)
            readySource.insert(keyOf(rows[i].rename.folder, rows[i].rename.oldName), i);
    std::vector<std::size_t> waitsFor(n, none);
    for (std::size_t i = 0; i < n; ++i) {
        PlannedRename &p = rows[i];
        if (p.mark != RenameMark::Ready || !services.nameTaken(joinPath(p.rename.folder, p.rename.newName)))
            continue;
        const auto freer = readySource.constFind(keyOf(p.rename.folder, p.rename.newName));
        if (freer == readySource.cend())
            p.mark = RenameMark::TargetExists;
        else
            waitsFor[i] = *freer;
    }
    return waitsFor;
}

void settleWaits(std::vector<PlannedRename> &rows, const std::vector<std::size_t> &waitsFor)
{
    const std::size_t n = rows.size();
    // Follow each wait to its end: a Ready row without a wait makes the whole
    // path Ready, a row that cannot be made makes it TargetExists, and coming
    // back to the path closes a cycle.
    enum Visit : unsigned char { Unseen, OnPath, Settled };
    std::vector<Visit> visit(n, Unseen);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < n; ++start) {
        if (visit[start] != Unseen || rows[start].mark != RenameMark::Ready)
            continue;
        path.clear();
        std::size_t at = start;
        while (at != none && visit[at] == Unseen && rows[at].mark == RenameMark::Ready) {
            visit[at] = OnPath;
            path.push_back(at);
            at = waitsFor[at];
        }
        std::size_t blockedUpTo = 0; // rows of the path before this one cannot be made
        RenameMark end = RenameMark::Ready;
        if (at != none && visit[at] == OnPath) {
            std::size_t k = path.size();
            while (path[k - 1] != at)
                --k;
            for (std::size_t m = k - 1; m < path.size(); ++m)
                rows[path[m]].mark = RenameMark::Cycle;
            blockedUpTo = k - 1;
            end = RenameMark::TargetExists;
        } else if (at != none && rows[at].mark != RenameMark::Ready) {
            blockedUpTo = path.size();
            end = RenameMark::TargetExists;
        }
        for (std::size_t m = 0; m < blockedUpTo; ++m)
            rows[path[m]].mark = end;
        for (const std::size_t i : path)
            visit[i] = Settled;
    }
}

std::vector<std::size_t> orderOfReadyRows(const std::vector<PlannedRename> &rows, const std::vector<std::size_t> &waitsFor)
{
    const std::size_t n = rows.size();
    std::vector<std::size_t> order;
    std::vector<std::size_t> path;
    // Row order, each after the row it waits for.
    std::vector<bool> placed(n, false);
    for (std::size_t start = 0; start < n; ++start) {
        if (rows[start].mark != RenameMark::Ready || placed[start])
            continue;
        path.clear();
        for (std::size_t at = start; at != none && !placed[at]; at = waitsFor[at])
            path.push_back(at);
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            placed[*it] = true;
            order.push_back(*it);
        }
    }
    return order;
}

} // namespace

RenamePlan planRenames(std::vector<PairRename> renames, PlatformServices &services, std::span<const RowContent> content)
{
    RenamePlan plan;
    plan.rows.reserve(renames.size());
    for (PairRename &r : renames)
        plan.rows.push_back({std::move(r), RenameMark::Ready, PlannedRename::noRow, {}});
    std::vector<PlannedRename> &rows = plan.rows;
    const std::size_t n = rows.size();

    markRefusedNames(rows);
    // A pair whose files differ, or one only CRC-16 vouches for, renames a
    // file after another file: never the first, the second only when asked.
    for (std::size_t i = 0; i < n && i < content.size(); ++i) {
        rows[i].content = content[i];
        if (rows[i].mark != RenameMark::Ready)
            continue;
        if (content[i].certainty == PairCertainty::DifferentOnDisk)
            rows[i].mark = RenameMark::ContentDiffers;
        else if (content[i].unconfirmed() && !content[i].ticked)
            rows[i].mark = RenameMark::Unconfirmed;
    }
    const std::vector<std::size_t> duplicateOf = markSameSources(rows);
    markSameTargetsAndMissingSources(rows, services);
    const std::vector<std::size_t> waitsFor = findWaits(rows, services);
    settleWaits(rows, waitsFor);
    for (std::size_t i = 0; i < n; ++i) {
        if (rows[i].mark == RenameMark::Ready)
            rows[i].after = waitsFor[i];
        // A copy of a row that cannot be made cannot be made either.
        if (duplicateOf[i] != none && rows[duplicateOf[i]].mark != RenameMark::Ready)
            rows[i].mark = rows[duplicateOf[i]].mark;
    }

    plan.order = orderOfReadyRows(rows, waitsFor);
    return plan;
}

std::size_t RenamePlan::count(RenameMark mark) const
{
    return std::size_t(std::count_if(rows.begin(), rows.end(), [mark](const PlannedRename &p) { return p.mark == mark; }));
}

RenamePlan planUndo(std::vector<PairRename> renames, PlatformServices &services)
{
    // The names as they will be when the rows before have been put back.
    QHash<QString, bool> present;
    auto exists = [&](const PairRename &r, const QString &name) {
        const QString key = keyOf(r.folder, name);
        const auto known = present.constFind(key);
        return known != present.cend() ? *known : services.nameTaken(joinPath(r.folder, name));
    };
    // The last row, in the run's order, that renamed a file away from each name.
    QHash<QString, std::size_t> lastFreeing;
    for (std::size_t i = 0; i < renames.size(); ++i)
        lastFreeing.insert(keyOf(renames[i].folder, renames[i].newName), i);
    std::vector<bool> notMade(renames.size(), false);
    std::vector<PairRename> made;
    std::vector<std::size_t> madeRow;
    for (std::size_t i = 0; i < renames.size(); ++i) {
        const PairRename &r = renames[i]; // oldName is the name the run gave, newName the earlier one
        const bool plain = isPlainFolder(r.folder) && isPlainFileName(r.oldName) && isPlainFileName(r.newName)
            && r.oldName != r.newName;
        // A rename made took the earlier name away: with the rows after it put
        // back, that name is free again. A file that still has it was not
        // renamed, unless its later name is taken too and no earlier rename
        // of the run was to free that name: then someone else made the file.
        if (plain && exists(r, r.newName)) {
            const auto freeing = lastFreeing.constFind(keyOf(r.folder, r.oldName));
            if (!exists(r, r.oldName) || (freeing != lastFreeing.cend() && *freeing > i)) {
                notMade[i] = true;
                continue;
            }
        }
        if (plain) {
            present.insert(keyOf(r.folder, r.oldName), false);
            present.insert(keyOf(r.folder, r.newName), true);
        }
        made.push_back(r);
        madeRow.push_back(i);
    }
    RenamePlan planned = planRenames(std::move(made), services);
    RenamePlan plan;
    plan.rows.resize(renames.size());
    for (std::size_t i = 0; i < renames.size(); ++i)
        if (notMade[i])
            plan.rows[i] = {std::move(renames[i]), RenameMark::Unchanged, PlannedRename::noRow, {}};
    for (std::size_t k = 0; k < planned.rows.size(); ++k) {
        PlannedRename &p = planned.rows[k];
        if (p.after != none)
            p.after = madeRow[p.after];
        plan.rows[madeRow[k]] = std::move(p);
    }
    for (const std::size_t k : planned.order)
        plan.order.push_back(madeRow[k]);
    return plan;
}

const char *markWord(RenameMark mark)
{
    switch (mark) {
    case RenameMark::Ready: return "ready";
    case RenameMark::RefusedName: return "refused-name";
    case RenameMark::Unchanged: return "unchanged";
    case RenameMark::ContentDiffers: return "content-differs";
    case RenameMark::Unconfirmed: return "unconfirmed";
    case RenameMark::SameSource: return "same-source";
    case RenameMark::SameTarget: return "same-target";
    case RenameMark::SourceMissing: return "source-missing";
    case RenameMark::TargetExists: return "target-exists";
    case RenameMark::Cycle: return "cycle";
    case RenameMark::Duplicate: return "duplicate";
    }
    return "";
}

namespace {

/// Renames recorded in the undo file at a time, before any of them is made:
/// one sync per batch keeps a long run fast, and a kill leaves at most one
/// batch whose renames the undo has to look up on the disk.
constexpr std::size_t undoBatch = 64;

QString stemOf(const QString &baseListPath)
{
    const qsizetype slash = baseListPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = baseListPath.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? baseListPath.left(dot) : baseListPath;
}

Status syncedWrite(int fd, const std::string &bytes, const QString &path)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failureFromErrno(n < 0 ? errno : EIO, QStringLiteral("write ") + path);
        done += std::size_t(n);
    }
    if (::fdatasync(fd) != 0)
        return failureFromErrno(errno, QStringLiteral("sync ") + path);
    return {};
}

/// One record as the list writer writes it: each field between double quotes.
bool appendRecord(std::string &out, std::span<const QString> fields, bool utf8)
{
    bool first = true;
    for (const QString &field : fields) {
        if (!isRecordableText(field))
            return false;
        if (!first)
            out += ',';
        first = false;
        out += '"';
        if (utf8)
            appendUtf8FromUtf16(out, field);
        else if (!appendCp932(out, field))
            return false;
        out += '"';
    }
    out += "\r\n";
    return true;
}

} // namespace

RenameRun runRenamePlan(const RenamePlan &plan, PlatformServices &services, const QString &baseListPath)
{
    RenameRun run;
    run.skipped = plan.markedCount();
    std::unique_ptr<UndoFile> undo;
    if (!baseListPath.isEmpty() && !plan.order.empty()) {
        std::vector<PairRename> ready;
        ready.reserve(plan.order.size());
        for (const std::size_t i : plan.order)
            ready.push_back(plan.rows[i].rename);
        Result<std::unique_ptr<UndoFile>> started = startUndoFile(baseListPath, ready);
        if (!started) {
            run.undoFailure = started.failure();
            run.untried = plan.order.size();
            return run;
        }
        undo = std::move(started).value();
        run.undoPath = undo->path();
    }
    std::vector<PairRename> batch;
    for (std::size_t at = 0; at < plan.order.size();) {
        const std::size_t end = undo ? std::min(plan.order.size(), at + undoBatch) : plan.order.size();
        if (undo) {
            batch.clear();
            for (std::size_t k = at; k < end; ++k)
                batch.push_back(plan.rows[plan.order[k]].rename);
            if (Status recorded = undo->append(batch); !recorded) {
                run.undoFailure = recorded.failure();
                run.untried = plan.order.size() - at;
                break;
            }
        }
        for (; at < end; ++at) {
            const std::size_t i = plan.order[at];
            const PairRename &r = plan.rows[i].rename;
            const Status renamed = services.rename(joinPath(r.folder, r.oldName), joinPath(r.folder, r.newName));
            if (renamed)
                run.done.push_back(r);
            else
                run.failed.emplace_back(i, renamed.failure());
        }
    }
    if (undo && run.done.empty()) {
        undo->remove();
        run.undoPath.clear();
    }
    return run;
}

QString undoFilePath(const QString &baseListPath, int number)
{
    const QString stem = stemOf(baseListPath);
    const QString path = number > 1 ? stem + QStringLiteral(".%1.undo").arg(number) : stem + QStringLiteral(".undo");
    // A base list that is itself named so keeps its name.
    return path == baseListPath ? baseListPath + QStringLiteral(".undo") : path;
}

UndoFile::~UndoFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folder >= 0)
        ::close(m_folder);
}

Result<std::unique_ptr<UndoFile>> UndoFile::create(const QString &path, bool utf8)
{
    std::unique_ptr<UndoFile> file(new UndoFile);
    file->m_path = path;
    file->m_utf8 = utf8;
    const QByteArray raw = QFile::encodeName(path);
    const qsizetype slash = raw.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : raw.left(slash);
    file->m_name = raw.mid(slash + 1);
    // The folder is the one the user chose the base list in; the file's own
    // name is derived here, so whatever holds it already, a link included, is never written through.
    file->m_folder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file->m_folder < 0)
        return failureFromErrno(errno, QStringLiteral("open ") + QFile::decodeName(folder));
    file->m_fd = ::openat(file->m_folder, file->m_name.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file->m_fd < 0)
        return failureFromErrno(errno, QStringLiteral("create ") + path);
    std::string heading(utf8 ? utf8Bom : std::string_view());
    QString fields[undoHeading.size()];
    for (std::size_t k = 0; k < undoHeading.size(); ++k)
        fields[k] = QString::fromUtf16(undoHeading[k]);
    appendRecord(heading, fields, utf8);
    Status written = syncedWrite(file->m_fd, heading, path);
    // The file's name must last as long as the renames it records.
    if (written && ::fsync(file->m_folder) != 0 && errno != EINVAL)
        written = failureFromErrno(errno, QStringLiteral("sync ") + QFile::decodeName(folder));
    if (!written) {
        file->remove();
        return written.failure();
    }
    return file;
}

Status UndoFile::append(std::span<const PairRename> renames)
{
    if (m_fd < 0)
        return Failure{FailureNumber::Other, m_path + QStringLiteral(": the undo file is not open")};
    std::string bytes;
    for (const PairRename &r : renames) {
        const QString fields[] = {r.folder, r.oldName, r.newName};
        if (!appendRecord(bytes, fields, m_utf8))
            return Failure{FailureNumber::Other,
                           QStringLiteral("%1: a name cannot be stored so that it reads back: %2")
                               .arg(m_path, joinPath(r.folder, r.oldName))};
    }
    return syncedWrite(m_fd, bytes, m_path);
}

void UndoFile::remove()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    (void)::unlinkat(m_folder, m_name.constData(), 0);
}

Result<std::unique_ptr<UndoFile>> startUndoFile(const QString &baseListPath, std::span<const PairRename> renames)
{
    bool utf8 = false;
    for (const PairRename &r : renames)
        utf8 = utf8 || !fitsCp932(r.folder) || !fitsCp932(r.oldName) || !fitsCp932(r.newName);
    // Numbered past the earlier runs' files; the exclusive create settles a race with another run.
    constexpr int mostRuns = 9999;
    for (int number = 1;; ++number) {
        Result<std::unique_ptr<UndoFile>> file = UndoFile::create(undoFilePath(baseListPath, number), utf8);
        if (file || number == mostRuns || !nameTaken(undoFilePath(baseListPath, number)))
            return file;
    }
}

Result<std::vector<PairRename>> readUndoFile(const QString &path)
{
    ListFileReader reader;
    if (Status opened = reader.open(path); !opened)
        return opened.failure();
    // A record ends with a closing quote and a line end; no name holds a quote.
    bool cutShort = false;
    if (QFile file(path); file.open(QIODevice::ReadOnly) && file.size() > 0) {
        (void)file.seek(std::max<qint64>(0, file.size() - 3));
        cutShort = file.read(3) != QByteArrayLiteral("\"\r\n");
    }
    const Failure notUndo{FailureNumber::Other, path + QStringLiteral(": not an undo file")};
    std::vector<PairRename> back;
    bool first = true;
    while (!reader.AtEnd()) {
        Result<QStringList> record = reader.ReadRecord(3);
        if (!record) {
            if (first)
                return notUndo;
            if (!cutShort)
                return record.failure();
            cutShort = false; // that was the cut record
            break;
        }
        const QStringList &f = *record;
        if (first) {
            for (std::size_t k = 0; k < undoHeading.size(); ++k)
                if (f[qsizetype(k)] != QString::fromUtf16(undoHeading[k]))
                    return notUndo;
            first = false;
            continue;
        }
        back.push_back({f[0], f[2], f[1]});
    }
    if (first)
        return notUndo;
    if (cutShort && !back.empty())
        back.pop_back(); // its batch was never begun
    return std::vector<PairRename>(back.rbegin(), back.rend());
}

} // namespace zorvik
