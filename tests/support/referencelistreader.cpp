#include "referencelistreader.h"

#include "platform/textcodec.h"

namespace zorvik::test {

namespace {

bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

/// What ended the field read last.
enum class Ended { Comma, LineEnd, DataEnd };

class Reader {
public:
    explicit Reader(const QString &text) : m_text(text) {}

    /// No unread character left, or only line ends that no comma comes before.
    bool atEnd() const
    {
        if (m_pos >= m_text.size())
            return true;
        if (m_afterComma)
            return false;
        for (qsizetype i = m_pos; i < m_text.size(); ++i) {
            if (!isLineEnd(m_text[i]))
                return false;
        }
        return true;
    }

    /// Passes blank lines before a record; gives where it starts.
    qsizetype beginRecord()
    {
        if (!m_afterComma) {
            while (m_pos < m_text.size() && isLineEnd(m_text[m_pos]))
                ++m_pos;
        }
        return m_pos;
    }

    /// False when the data had ended before the field.
    bool readField(QString &field)
    {
        field.clear();
        m_ended = Ended::DataEnd;
        if (m_pos >= m_text.size()) {
            const bool behindComma = m_afterComma;
            m_afterComma = false;
            return behindComma;
        }
        if (m_text[m_pos] == u'"') {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != u'"')
                field += m_text[m_pos++];
            if (m_pos >= m_text.size()) {
                m_afterComma = false;
                return true;
            }
            ++m_pos; // the closing quote; what follows up to the separator is passed over
            while (m_pos < m_text.size() && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos]))
                ++m_pos;
        } else {
            while (m_pos < m_text.size() && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos]))
                field += m_text[m_pos++];
        }
        passSeparator();
        return true;
    }

    Ended ended() const { return m_ended; }

private:
    void passSeparator()
    {
        m_afterComma = false;
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos++];
        m_ended = c == u',' ? Ended::Comma : Ended::LineEnd;
        if (c == u',')
            m_afterComma = true;
        else if (c == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n')
            ++m_pos;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    bool m_afterComma = false;
    Ended m_ended = Ended::DataEnd;
};

/// The line (from 1) of the character at `at`, each CR LF, lone CR or lone LF before it ending one.
std::size_t lineOf(const QString &text, qsizetype at)
{
    std::size_t line = 1;
    for (qsizetype i = 0; i < at; ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

} // namespace

std::ostream &operator<<(std::ostream &os, const ReferenceRead &read)
{
    os << read.records.size() << " records";
    for (const QStringList &r : read.records) {
        os << " [";
        for (const QString &f : r)
            os << "<" << f.toStdString() << ">";
        os << "]";
    }
    if (read.otherLayoutLine > 0)
        os << " then another layout at line " << read.otherLayoutLine;
    return os << (read.broken ? " then 62" : "");
}

ReferenceRead referenceReadText(const QString &text, int fieldsPerRecord)
{
    ReferenceRead out;
    Reader reader(text);
    while (!reader.atEnd()) {
        const qsizetype start = reader.beginRecord();
        QStringList record;
        QString field;
        // Each field but the last ends at a comma, the last at a line end or the data's end.
        for (int i = 0; i < fieldsPerRecord; ++i) {
            if (!reader.readField(field)) {
                out.broken = true;
                return out;
            }
            record << field;
            const bool last = i + 1 == fieldsPerRecord;
            const Ended ended = reader.ended();
            if ((last && ended == Ended::Comma) || (!last && ended == Ended::LineEnd)) {
                out.otherLayoutLine = lineOf(text, start);
                return out;
            }
            if (!last && ended == Ended::DataEnd) {
                out.broken = true;
                return out;
            }
        }
        out.records.push_back(record);
    }
    return out;
}

ReferenceRead referenceReadBytes(const QByteArray &bytes, int fieldsPerRecord)
{
    return referenceReadText(decodeListText(bytes), fieldsPerRecord);
}

} // namespace zorvik::test
