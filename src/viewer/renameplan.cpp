#include "viewer/renameplan.h"

#include "listfile/listfilereader.h"
#include "listfile/listfilewriter.h"
#include "platform/fileinfo.h"

#include <QHash>

#include <array>
#include <optional>

namespace zorvik {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

bool isPlainFolder(const QString &folder)
{
    return !folder.isEmpty() && !folder.contains(QChar(u'\0'));
}

namespace {

/// A name in its folder. Plain names hold no NUL, so the last NUL splits the key.
QString keyOf(const QString &folder, const QString &name) { return folder + QChar(u'\0') + name; }

constexpr std::size_t none = PlannedRename::noRow;

/// The heading record that tells an undo file from any other list.
constexpr auto undoHeading = std::array{u"ZorvikUndo", u"before", u"after"};

} // namespace

RenamePlan planRenames(std::vector<PairRename> renames, PlatformServices &services)
{
    RenamePlan plan;
    plan.rows.reserve(renames.size());
    for (PairRename &r : renames)
        plan.rows.push_back({std::move(r), RenameMark::Ready});
    std::vector<PlannedRename> &rows = plan.rows;
    const std::size_t n = rows.size();

    // Names from lists are outside input: neither may lead out of the folder.
    for (PlannedRename &p : rows) {
        if (!isPlainFolder(p.rename.folder) || !isPlainFileName(p.rename.oldName)
            || !isPlainFileName(p.rename.newName))
            p.mark = RenameMark::RefusedName;
        else if (p.rename.oldName == p.rename.newName)
            p.mark = RenameMark::Unchanged;
    }

    // One file, several rows: one name for it is a single rename, several names an open question.
    QHash<QString, std::vector<std::size_t>> bySource;
    for (std::size_t i = 0; i < n; ++i)
        if (rows[i].mark != RenameMark::RefusedName)
            bySource[keyOf(rows[i].rename.folder, rows[i].rename.oldName)].push_back(i);
    for (const std::vector<std::size_t> &group : std::as_const(bySource)) {
        if (group.size() < 2)
            continue;
        bool oneName = true;
        for (const std::size_t i : group)
            oneName = oneName && rows[i].rename.newName == rows[group[0]].rename.newName;
        for (const std::size_t i : group)
            if (rows[i].mark == RenameMark::Ready && !(oneName && i == group[0]))
                rows[i].mark = RenameMark::SameSource;
    }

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

    for (std::size_t i = 0; i < n; ++i)
        if (rows[i].mark == RenameMark::Ready)
            rows[i].after = waitsFor[i];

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
            plan.order.push_back(*it);
        }
    }
    return plan;
}

std::size_t RenamePlan::unchangedCount() const
{
    std::size_t count = 0;
    for (const PlannedRename &p : rows)
        count += p.mark == RenameMark::Unchanged;
    return count;
}

const char *markWord(RenameMark mark)
{
    switch (mark) {
    case RenameMark::Ready: return "ready";
    case RenameMark::RefusedName: return "refused-name";
    case RenameMark::Unchanged: return "unchanged";
    case RenameMark::SameSource: return "same-source";
    case RenameMark::SameTarget: return "same-target";
    case RenameMark::SourceMissing: return "source-missing";
    case RenameMark::TargetExists: return "target-exists";
    case RenameMark::Cycle: return "cycle";
    }
    return "";
}

RenameRun runRenamePlan(const RenamePlan &plan, PlatformServices &services)
{
    RenameRun run;
    run.skipped = plan.markedCount();
    for (const std::size_t i : plan.order) {
        const PairRename &r = plan.rows[i].rename;
        const Status renamed = services.rename(joinPath(r.folder, r.oldName), joinPath(r.folder, r.newName));
        if (renamed)
            run.done.push_back(r);
        else
            run.failed.emplace_back(i, renamed.failure());
    }
    return run;
}

QString undoFilePath(const QString &baseListPath)
{
    const qsizetype slash = baseListPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = baseListPath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? baseListPath.left(dot) : baseListPath;
    const QString path = stem + QStringLiteral(".undo");
    // A base list that is itself named so keeps its name.
    return path == baseListPath ? baseListPath + QStringLiteral(".undo") : path;
}

Status writeUndoFile(const QString &path, std::span<const PairRename> done)
{
    ListFileWriter writer;
    if (Status opened = writer.open(path, FollowLinks::No); !opened) // a name of our own: never through a link
        return opened;
    std::array<std::optional<QString>, 3> fields;
    for (std::size_t f = 0; f < fields.size(); ++f)
        fields[f] = QString::fromUtf16(undoHeading[f]);
    if (Status s = writer.WriteRecord(fields); !s)
        return s;
    for (const PairRename &r : done) {
        fields = {r.folder, r.oldName, r.newName};
        if (Status s = writer.WriteRecord(fields); !s)
            return s; // the writer removes its unfinished file
    }
    return writer.close();
}

Result<std::vector<PairRename>> readUndoFile(const QString &path)
{
    ListFileReader reader;
    if (Status opened = reader.open(path); !opened)
        return opened.failure();
    const Failure notUndo{FailureNumber::Other, path + QStringLiteral(": not an undo file")};
    std::vector<PairRename> back;
    bool first = true;
    while (!reader.AtEnd()) {
        Result<QStringList> record = reader.ReadRecord(3);
        if (!record)
            return first ? notUndo : record.failure();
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
    return std::vector<PairRename>(back.rbegin(), back.rend());
}

} // namespace zorvik
