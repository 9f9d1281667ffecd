#pragma once

#include "filesizelimit.h"

#include "scripteddialogs.h"
#include "testfiles.h"
#include "platform/textcodec.h"
#include "tools/toolstexts.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <initializer_list>

namespace zorvik::test {

using Messages = QList<RecordedMessage>;

/// A table case's name, for the test's name.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &param)
{
    return param.param.name;
}

/// One line of quoted CP932 fields ending in CR LF; `trailingComma` adds the
/// field with no value that the converters append.
inline QByteArray line(std::initializer_list<const char *> fields, bool trailingComma = false)
{
    QByteArray out;
    bool first = true;
    for (const char *field : fields) {
        if (!first)
            out += ',';
        first = false;
        out += '"' + encodeCp932(QString::fromUtf8(field)).value() + '"';
    }
    if (trailingComma)
        out += ',';
    return out + "\r\n";
}

/// `count` six-field records whose texts say which list and record they are.
inline QByteArray records(const char *list, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const QByteArray k = QByteArray(list) + QByteArray::number(i);
        out += line({"HDD", (k + ".txt").constData(), "1KB", "/d", "2003/02/05", k.constData()});
    }
    return out;
}

/// The merge's closing message: 結合完了, then how many lists and records went into 結合.csv.
inline RecordedMessage mergeDoneMessage(int lists, int records)
{
    return {QStringLiteral("結合完了\rリスト%1個の%2件を結合しました。").arg(lists).arg(records), QStringLiteral("終了"),
            MessageButtons::Ok};
}
inline RecordedMessage convertDoneMessage()
{
    return {tools_text::convertDone(), common_text::endTitle(), MessageButtons::Ok};
}
inline RecordedMessage noListsMessage()
{
    return {tools_text::noLists(), common_text::errorTitle(), MessageButtons::Ok};
}
/// The merge stopped by list `name` of the folder, "%1" standing for the folder.
inline RecordedMessage unreadableListMessage(const QString &name, const QString &why)
{
    return {tools_text::listUnreadable(QStringLiteral("%1/") + name, why), common_text::errorTitle(), MessageButtons::Ok};
}
inline RecordedMessage brokenMessage()
{
    return {QStringLiteral("Dataが不正です\rファイル名にカンマや\"が使用されてる可能性があります"),
            QStringLiteral("エラー"), MessageButtons::Ok};
}

/// The names in a folder, hidden ones too, so a left-over temporary shows.
inline QStringList allNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace zorvik::test
