/*
 * Works out which list layout a decoded text seems to have and words the result for a failure's
 * reason. One pass over the records counts each one's fields and notes whether each ends in an
 * empty field behind a comma; the common count and that note then select the layout. The wording
 * step takes the finished result and looks up the version only when a known layout was found.
 */
#include "listfile/listlayout.h"

#include "listfile/listfieldscanner.h"

namespace zorvik {

namespace {

/// The line (from 1) that `offset` lies in: CR LF, a lone CR and a lone LF
/// each end one, also inside a quoted text.
std::size_t lineAt(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

} // namespace

LayoutMismatch surveyLayout(std::string_view text, int fieldsRead)
{
    LayoutMismatch found;
    found.fieldsRead = fieldsRead;
    ListFieldScanner scanner(text);
    std::size_t badStart = 0;
    bool bad = false;
    bool anyLine = false;
    bool sameCount = true;
    bool emptyLastEverywhere = true;
    int count = 0;
    while (!scanner.atEnd()) {
        const std::size_t start = scanner.beginRecord();
        std::string_view field;
        int fields = 0;
        while (scanner.readField(field, fields == 0)) {
            ++fields;
            if (!scanner.afterComma())
                break;
        }
        if (fields == 0)
            break; // not met: atEnd() leaves a field to read
        // A comma and nothing behind it on the line: the empty field a converter appends.
        const auto offset = std::size_t(field.data() - text.data());
        // The offset test comes first so that text[offset - 1] is never read before the text's
        // start.
        if (!(field.empty() && offset > 0 && text[offset - 1] == ','))
            emptyLastEverywhere = false;
        if (!anyLine)
            count = fields;
        else if (fields != count)
            sameCount = false;
        anyLine = true;
        // Only the first differing record is kept; its line number is counted once, after the
        // loop.
        if (!bad && fields != fieldsRead) {
            bad = true;
            badStart = start;
            found.lineFields = fields;
        }
    }
    if (bad)
        found.line = lineAt(text, badStart);
    // A text without records also ends here, with layoutFields still 0.
    if (!anyLine || !sameCount)
        return found; // Uneven
    found.layoutFields = count;
    switch (count) {
    case 4: found.layout = ListLayout::Layout108; break;
    // Four texts and a closing comma on every line give Layout109; a single line with a fifth text
    // makes it Layout110.
    case 5: found.layout = emptyLastEverywhere ? ListLayout::Layout109 : ListLayout::Layout110; break;
    case 6: found.layout = emptyLastEverywhere ? ListLayout::Layout111 : ListLayout::Current; break;
    default: found.layout = ListLayout::OtherCount; break;
    }
    return found;
}

QString layoutVersion(ListLayout layout)
{
    switch (layout) {
    case ListLayout::Layout108: return QStringLiteral("1.08");
    case ListLayout::Layout109: return QStringLiteral("1.09");
    case ListLayout::Layout110: return QStringLiteral("1.10");
    case ListLayout::Layout111: return QStringLiteral("1.11");
    case ListLayout::Current: return QStringLiteral("1.12");
    case ListLayout::OtherCount:
    case ListLayout::Uneven: break;
    }
    return {};
}

QString mismatchReason(const LayoutMismatch &m)
{
    const QString line = QStringLiteral("line %1 holds %2 fields where a record has %3")
                             .arg(m.line)
                             .arg(m.lineFields)
                             .arg(m.fieldsRead);
    switch (m.layout) {
    case ListLayout::Uneven: return line + QStringLiteral(", and the list's lines differ in their fields");
    case ListLayout::OtherCount:
        return line + QStringLiteral(", as every line of the list does, which is no list layout");
    default: break;
    }
    // Uneven and OtherCount have returned above, so the version is not empty here.
    return line + QStringLiteral(": the list seems to have the %1 layout").arg(layoutVersion(m.layout));
}

} // namespace zorvik
