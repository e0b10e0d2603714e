// Reading the exchange document with QXmlStreamReader straight into the type
// tree: one pass, no document tree in between.
#include "exchangeerror.h"
#include "exchangevalue.h"
#include "exchangexml.h"
#include "regularfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <utility>

namespace ExchangeXml {

namespace {

// The file, and where known the line and the column, of a refusal.
QString where(const QString &source, qint64 line, qint64 column)
{
    QString text = source.isEmpty() ? QStringLiteral("Файл обмена")
                                    : QStringLiteral("Файл \"%1\"").arg(source);
    if (line > 0)
        text += QStringLiteral(", строка %1").arg(line);
    if (line > 0 && column > 0)
        text += QStringLiteral(", столбец %1").arg(column);
    return text;
}

class Reader
{
public:
    Reader(QIODevice &device, const QString &source)
        : m_xml(&device)
        , m_source(source)
    {
    }

    QList<ExchangeTheme> read()
    {
        // Up to the root: a declaration, comments and instructions are passed over.
        while (next() != QXmlStreamReader::StartElement) {
        }
        m_rootSeen = true;
        if (m_xml.name() != QLatin1String("USER"))
            refuse(QStringLiteral("это не файл обмена типов: корневой элемент <%1>, а ожидался "
                                  "<USER> с элементами <Theme>")
                       .arg(m_xml.name()));
        QList<ExchangeTheme> themes;
        children([&](QStringView) { themes.append(readTheme()); });
        // The rest must still be well-formed (comments only, nothing after the root).
        while (!m_xml.atEnd())
            next();
        if (themes.isEmpty())
            refuse(QStringLiteral("в файле нет ни одного типа: корневой элемент <USER> не "
                                  "содержит элементов <Theme>"));
        return themes;
    }

private:
    // The next token. Markup errors, a document type declaration, entity
    // references and nesting beyond MaxDepth end the reading.
    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (++m_depth > MaxDepth)
                refuse(QStringLiteral("элементы вложены глубже %1 уровней").arg(MaxDepth));
            break;
        case QXmlStreamReader::EndElement:
            --m_depth;
            break;
        case QXmlStreamReader::DTD:
            refuse(QStringLiteral("файл содержит объявление типа документа (<!DOCTYPE>), "
                                  "которого в файле обмена не бывает"));
        case QXmlStreamReader::EntityReference:
            refuse(QStringLiteral("файл содержит ссылку на сущность &%1;, которой в файле "
                                  "обмена не бывает")
                       .arg(m_xml.name()));
        case QXmlStreamReader::EndDocument:
            // The reader reports a document that ends too early as an error;
            // this only makes sure no loop can run past the end.
            if (m_depth > 0 || !m_rootSeen)
                refuse(QStringLiteral("файл кончается раньше, чем элемент <USER>"));
            break;
        case QXmlStreamReader::Invalid:
            throw ExchangeError(QStringLiteral("%1: разметка XML не разобрана: %2")
                                    .arg(where(m_source, m_xml.lineNumber(), m_xml.columnNumber()),
                                         m_xml.errorString()));
        default:
            break;
        }
        return token;
    }

    [[noreturn]] void refuse(const QString &reason)
    {
        throw ExchangeError(
            QStringLiteral("%1: %2. Файл не импортирован.")
                .arg(where(m_source, m_xml.lineNumber(), m_xml.columnNumber()), reason));
    }

    // Calls onChild for every child element of the element just started; onChild
    // reads the child to its end. Returns at the element's end.
    template <typename OnChild> void children(OnChild onChild)
    {
        const int depth = m_depth;
        for (;;) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement)
                onChild(m_xml.name());
            else if (token == QXmlStreamReader::EndElement && m_depth < depth)
                return;
        }
    }

    void skip()
    {
        children([&](QStringView) { skip(); });
    }

    // The text of the element just started and of everything inside it.
    QString text()
    {
        QString result;
        const int depth = m_depth;
        for (;;) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::Characters)
                result += m_xml.text();
            else if (token == QXmlStreamReader::EndElement && m_depth < depth)
                return result;
        }
    }

    // The name is copied first: the reader's view of it ends with the next token.
    double number(QStringView name)
    {
        const QString element = name.toString();
        const qint64 line = m_xml.lineNumber();
        const qint64 column = m_xml.columnNumber() + 1; // where the value begins, from 1
        const QString value = text();
        if (const std::optional<double> number = ExchangeValue::parseNumber(value))
            return *number;
        throw ExchangeError(QStringLiteral("%1: значение \"%2\" элемента %3 не является числом")
                                .arg(where(m_source, line, column), value, element));
    }

    bool boolean(QStringView name)
    {
        const QString element = name.toString();
        const qint64 line = m_xml.lineNumber();
        const qint64 column = m_xml.columnNumber() + 1; // where the value begins, from 1
        const QString value = text();
        if (const std::optional<bool> flag = ExchangeValue::parseBoolean(value))
            return *flag;
        throw ExchangeError(
            QStringLiteral("%1: значение \"%2\" элемента %3 не является логическим значением "
                           "(true или false)")
                .arg(where(m_source, line, column), value, element));
    }

    ExchangeTheme readTheme()
    {
        ExchangeTheme theme;
        bool name = false, comment = false, gost = false;
        children([&](QStringView child) {
            if (child == u"Mix")
                theme.mixes.append(readMix());
            else if (child == u"Name" && !std::exchange(name, true))
                theme.name = text();
            else if (child == u"Comment" && !std::exchange(comment, true))
                theme.comment = text();
            else if (child == u"GostTheme" && !std::exchange(gost, true))
                theme.gostTheme = boolean(child);
            else
                skip();
        });
        return theme;
    }

    ExchangeMix readMix()
    {
        ExchangeMix mix;
        bool name = false, comment = false;
        children([&](QStringView child) {
            if (child == u"Component")
                mix.components.append(readComponent());
            else if (child == u"Divide")
                mix.divides.append(readDivide());
            else if (child == u"Name" && !std::exchange(name, true))
                mix.name = text();
            else if (child == u"Comment" && !std::exchange(comment, true))
                mix.comment = text();
            else
                skip();
        });
        return mix;
    }

    ExchangeComponent readComponent()
    {
        ExchangeComponent c;
        bool seen[6] = {};
        children([&](QStringView child) {
            if (child == u"MinConc" && !std::exchange(seen[0], true))
                c.minConc = number(child);
            else if (child == u"MaxConc" && !std::exchange(seen[1], true))
                c.maxConc = number(child);
            else if (child == u"Name" && !std::exchange(seen[2], true))
                c.name = text();
            else if (child == u"GostName" && !std::exchange(seen[3], true))
                c.gostName = text();
            else if (child == u"Enabled" && !std::exchange(seen[4], true))
                c.enabled = boolean(child);
            else if (child == u"IsGroup" && !std::exchange(seen[5], true))
                c.isGroup = boolean(child);
            else
                skip();
        });
        return c;
    }

    ExchangeDivide readDivide()
    {
        ExchangeDivide d;
        bool seen[7] = {};
        children([&](QStringView child) {
            if (child == u"MinConc" && !std::exchange(seen[0], true))
                d.minConc = number(child);
            else if (child == u"MaxConc" && !std::exchange(seen[1], true))
                d.maxConc = number(child);
            else if (child == u"Name1" && !std::exchange(seen[2], true))
                d.name1 = text();
            else if (child == u"Name2" && !std::exchange(seen[3], true))
                d.name2 = text();
            else if (child == u"Enabled" && !std::exchange(seen[4], true))
                d.enabled = boolean(child);
            else if (child == u"IsGroup1" && !std::exchange(seen[5], true))
                d.isGroup1 = boolean(child);
            else if (child == u"IsGroup2" && !std::exchange(seen[6], true))
                d.isGroup2 = boolean(child);
            else
                skip();
        });
        return d;
    }

    QXmlStreamReader m_xml;
    QString m_source;
    int m_depth = 0;
    bool m_rootSeen = false;
};

} // namespace

QList<ExchangeTheme> read(QIODevice &device, const QString &source)
{
    return Reader(device, source).read();
}

QList<ExchangeTheme> parse(const QByteArray &data, const QString &source)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, source);
}

QList<ExchangeTheme> readFile(const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    QFile file(fileName);
    if (const QString reason = RegularFile::openForReading(file); !reason.isEmpty())
        throw ExchangeError(
            QStringLiteral("Невозможно открыть файл \"%1\": %2").arg(shown, reason));
    if (file.size() > MaxFileSize)
        throw ExchangeError(QStringLiteral("Файл \"%1\" слишком велик для файла обмена: %2 МБ, "
                                           "допустимо не более %3 МБ. Файл не импортирован.")
                                .arg(shown)
                                .arg(file.size() / (1024 * 1024))
                                .arg(MaxFileSize / (1024 * 1024)));
    return read(file, fileName);
}

} // namespace ExchangeXml
