// Writing the exchange document with QXmlStreamWriter.
#include "checkedsavefile.h"
#include "exchangeerror.h"
#include "exchangevalue.h"
#include "exchangexml.h"
#include "filewriteerror.h"

#include <QBuffer>
#include <QXmlStreamWriter>

namespace ExchangeXml {

namespace {

// The characters XML 1.0 allows in text.
bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

class Writer
{
public:
    explicit Writer(QIODevice &device)
        : m_xml(&device)
    {
        m_xml.setAutoFormatting(false);
    }

    void write(const QList<ExchangeTheme> &themes)
    {
        // No declaration and no end-of-document line break: the whole markup
        // is one line.
        m_xml.writeStartElement(QStringLiteral("USER"));
        for (const ExchangeTheme &theme : themes)
            writeTheme(theme);
        m_xml.writeEndElement();
    }

private:
    void writeTheme(const ExchangeTheme &theme)
    {
        m_theme = theme.name;
        m_xml.writeStartElement(QStringLiteral("Theme"));
        text(QStringLiteral("Name"), theme.name);
        text(QStringLiteral("Comment"), theme.comment);
        boolean(QStringLiteral("GostTheme"), theme.gostTheme);
        for (const ExchangeMix &mix : theme.mixes) {
            m_xml.writeStartElement(QStringLiteral("Mix"));
            text(QStringLiteral("Name"), mix.name);
            text(QStringLiteral("Comment"), mix.comment);
            for (const ExchangeComponent &c : mix.components) {
                m_xml.writeStartElement(QStringLiteral("Component"));
                number(QStringLiteral("MinConc"), c.minConc);
                number(QStringLiteral("MaxConc"), c.maxConc);
                text(QStringLiteral("Name"), c.name);
                text(QStringLiteral("GostName"), c.gostName);
                boolean(QStringLiteral("Enabled"), c.enabled);
                boolean(QStringLiteral("IsGroup"), c.isGroup);
                m_xml.writeEndElement();
            }
            for (const ExchangeDivide &d : mix.divides) {
                m_xml.writeStartElement(QStringLiteral("Divide"));
                number(QStringLiteral("MinConc"), d.minConc);
                number(QStringLiteral("MaxConc"), d.maxConc);
                text(QStringLiteral("Name1"), d.name1);
                text(QStringLiteral("Name2"), d.name2);
                boolean(QStringLiteral("Enabled"), d.enabled);
                boolean(QStringLiteral("IsGroup1"), d.isGroup1);
                boolean(QStringLiteral("IsGroup2"), d.isGroup2);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void text(const QString &name, const QString &value)
    {
        // An empty text gives the empty element <Name/>, never a missing one.
        if (value.isEmpty()) {
            m_xml.writeEmptyElement(name);
            return;
        }
        for (const char32_t c : value.toUcs4()) {
            if (!allowedInXml(c))
                throw ExchangeError(
                    QStringLiteral("Тип \"%1\": текст элемента %2 содержит символ с кодом %3, "
                                   "недопустимый в XML. Файл не записан.")
                        .arg(m_theme, name)
                        .arg(quint32(c)));
        }
        m_xml.writeStartElement(name);
        // A carriage return is written as a character reference: written as is,
        // a reader would turn it into a line feed.
        const QStringList pieces = value.split(QLatin1Char('\r'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                m_xml.writeEntityReference(QStringLiteral("#xd"));
            if (!pieces.at(i).isEmpty())
                m_xml.writeCharacters(pieces.at(i));
        }
        m_xml.writeEndElement();
    }

    void number(const QString &name, double value)
    {
        text(name, ExchangeValue::formatNumber(value));
    }

    void boolean(const QString &name, bool value)
    {
        text(name, ExchangeValue::formatBoolean(value));
    }

    QXmlStreamWriter m_xml;
    QString m_theme;
};

} // namespace

void write(QIODevice &device, const QList<ExchangeTheme> &themes)
{
    Writer(device).write(themes);
}

QByteArray serialise(const QList<ExchangeTheme> &themes)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, themes);
    return data;
}

void writeFile(const QString &fileName, const QList<ExchangeTheme> &themes,
               const QList<CheckedSaveFile::Input> &inputs)
{
    try {
        CheckedSaveFile::checkTarget(fileName, inputs);
        CheckedSaveFile file(fileName);
        file.create();
        write(file, themes);
        file.commit();
    } catch (const FileWriteError &error) {
        throw ExchangeError(error.message());
    }
}

} // namespace ExchangeXml
