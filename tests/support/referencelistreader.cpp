#include "referencelistreader.h"

#include "platform/textcodec.h"

namespace zorvik::test {

namespace {

bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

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

    /// False when the data had ended before the field.
    bool readField(bool first, QString &field)
    {
        field.clear();
        if (first && !m_afterComma) {
            while (m_pos < m_text.size() && isLineEnd(m_text[m_pos]))
                ++m_pos;
        }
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

private:
    void passSeparator()
    {
        m_afterComma = false;
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos++];
        if (c == u',')
            m_afterComma = true;
        else if (c == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n')
            ++m_pos;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    bool m_afterComma = false;
};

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
    return os << (read.broken ? " then 62" : "");
}

ReferenceRead referenceReadText(const QString &text, int fieldsPerRecord)
{
    ReferenceRead out;
    Reader reader(text);
    while (!reader.atEnd()) {
        QStringList record;
        QString field;
        for (int i = 0; i < fieldsPerRecord; ++i) {
            if (!reader.readField(i == 0, field)) {
                out.broken = true;
                return out;
            }
            record << field;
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
