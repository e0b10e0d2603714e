#include "exchangexml.h"

#include "exchangeerror.h"
#include "exchangevalue.h"

#include <QFile>
#include <QSaveFile>

namespace ExchangeXml {

namespace {

void addText(QDomDocument &document, QDomElement &parent, const QString &name, const QString &text)
{
    QDomElement element = document.createElement(name);
    // An empty text gives the empty element <Name/>, never a missing one.
    if (!text.isEmpty())
        element.appendChild(document.createTextNode(text));
    parent.appendChild(element);
}

void addNumber(QDomDocument &document, QDomElement &parent, const QString &name, double value)
{
    addText(document, parent, name, ExchangeValue::formatNumber(value));
}

void addBoolean(QDomDocument &document, QDomElement &parent, const QString &name, bool value)
{
    addText(document, parent, name, ExchangeValue::formatBoolean(value));
}

QString where(const QString &source, int line)
{
    QString text = source.isEmpty() ? QStringLiteral("Файл обмена")
                                    : QStringLiteral("Файл \"%1\"").arg(source);
    if (line > 0)
        text += QStringLiteral(", строка %1").arg(line);
    return text;
}

QString childText(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name).text();
}

int childLine(const QDomElement &parent, const QString &name)
{
    const QDomElement child = parent.firstChildElement(name);
    return child.isNull() ? parent.lineNumber() : child.lineNumber();
}

double childNumber(const QDomElement &parent, const QString &name, const QString &source)
{
    const QString text = childText(parent, name);
    if (const std::optional<double> value = ExchangeValue::parseNumber(text))
        return *value;
    throw ExchangeError(QStringLiteral("%1: значение \"%2\" элемента %3 не является числом")
                            .arg(where(source, childLine(parent, name)), text, name));
}

bool childBoolean(const QDomElement &parent, const QString &name, const QString &source)
{
    const QString text = childText(parent, name);
    if (const std::optional<bool> value = ExchangeValue::parseBoolean(text))
        return *value;
    throw ExchangeError(
        QStringLiteral("%1: значение \"%2\" элемента %3 не является логическим значением "
                       "(true или false)")
            .arg(where(source, childLine(parent, name)), text, name));
}

ExchangeComponent componentFromElement(const QDomElement &element, const QString &source)
{
    ExchangeComponent component;
    component.minConc = childNumber(element, QStringLiteral("MinConc"), source);
    component.maxConc = childNumber(element, QStringLiteral("MaxConc"), source);
    component.name = childText(element, QStringLiteral("Name"));
    component.gostName = childText(element, QStringLiteral("GostName"));
    component.enabled = childBoolean(element, QStringLiteral("Enabled"), source);
    component.isGroup = childBoolean(element, QStringLiteral("IsGroup"), source);
    return component;
}

ExchangeDivide divideFromElement(const QDomElement &element, const QString &source)
{
    ExchangeDivide divide;
    divide.minConc = childNumber(element, QStringLiteral("MinConc"), source);
    divide.maxConc = childNumber(element, QStringLiteral("MaxConc"), source);
    divide.name1 = childText(element, QStringLiteral("Name1"));
    divide.name2 = childText(element, QStringLiteral("Name2"));
    divide.enabled = childBoolean(element, QStringLiteral("Enabled"), source);
    divide.isGroup1 = childBoolean(element, QStringLiteral("IsGroup1"), source);
    divide.isGroup2 = childBoolean(element, QStringLiteral("IsGroup2"), source);
    return divide;
}

} // namespace

QDomDocument toDocument(const QList<ExchangeTheme> &themes)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("USER"));
    document.appendChild(root);
    for (const ExchangeTheme &theme : themes) {
        QDomElement themeElement = document.createElement(QStringLiteral("Theme"));
        root.appendChild(themeElement);
        addText(document, themeElement, QStringLiteral("Name"), theme.name);
        addText(document, themeElement, QStringLiteral("Comment"), theme.comment);
        addBoolean(document, themeElement, QStringLiteral("GostTheme"), theme.gostTheme);
        for (const ExchangeMix &mix : theme.mixes) {
            QDomElement mixElement = document.createElement(QStringLiteral("Mix"));
            themeElement.appendChild(mixElement);
            addText(document, mixElement, QStringLiteral("Name"), mix.name);
            addText(document, mixElement, QStringLiteral("Comment"), mix.comment);
            for (const ExchangeComponent &component : mix.components) {
                QDomElement element = document.createElement(QStringLiteral("Component"));
                mixElement.appendChild(element);
                addNumber(document, element, QStringLiteral("MinConc"), component.minConc);
                addNumber(document, element, QStringLiteral("MaxConc"), component.maxConc);
                addText(document, element, QStringLiteral("Name"), component.name);
                addText(document, element, QStringLiteral("GostName"), component.gostName);
                addBoolean(document, element, QStringLiteral("Enabled"), component.enabled);
                addBoolean(document, element, QStringLiteral("IsGroup"), component.isGroup);
            }
            for (const ExchangeDivide &divide : mix.divides) {
                QDomElement element = document.createElement(QStringLiteral("Divide"));
                mixElement.appendChild(element);
                addNumber(document, element, QStringLiteral("MinConc"), divide.minConc);
                addNumber(document, element, QStringLiteral("MaxConc"), divide.maxConc);
                addText(document, element, QStringLiteral("Name1"), divide.name1);
                addText(document, element, QStringLiteral("Name2"), divide.name2);
                addBoolean(document, element, QStringLiteral("Enabled"), divide.enabled);
                addBoolean(document, element, QStringLiteral("IsGroup1"), divide.isGroup1);
                addBoolean(document, element, QStringLiteral("IsGroup2"), divide.isGroup2);
            }
        }
    }
    return document;
}

QByteArray serialise(const QDomDocument &document)
{
    // Indent -1: no whitespace at all between elements.
    return document.toByteArray(-1);
}

QDomDocument parse(const QByteArray &data, const QString &source)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(data, false, &message, &line, &column))
        throw ExchangeError(QStringLiteral("%1, столбец %2: разметка XML не разобрана: %3")
                                .arg(where(source, line))
                                .arg(column)
                                .arg(message));
    return document;
}

QList<ExchangeTheme> fromDocument(const QDomDocument &document, const QString &source)
{
    // The document element is the root whatever precedes it (declaration,
    // comments, processing instructions) and whatever its name.
    QList<ExchangeTheme> themes;
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement())
        themes.append(themeFromElement(element, source));
    return themes;
}

ExchangeTheme themeFromElement(const QDomElement &element, const QString &source)
{
    ExchangeTheme theme;
    theme.name = childText(element, QStringLiteral("Name"));
    theme.comment = childText(element, QStringLiteral("Comment"));
    theme.gostTheme = childBoolean(element, QStringLiteral("GostTheme"), source);
    for (QDomElement mix = element.firstChildElement(QStringLiteral("Mix")); !mix.isNull();
         mix = mix.nextSiblingElement(QStringLiteral("Mix")))
        theme.mixes.append(mixFromElement(mix, source));
    return theme;
}

ExchangeMix mixFromElement(const QDomElement &element, const QString &source)
{
    ExchangeMix mix;
    mix.name = childText(element, QStringLiteral("Name"));
    mix.comment = childText(element, QStringLiteral("Comment"));
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("Component"))
            mix.components.append(componentFromElement(child, source));
        else if (child.tagName() == QLatin1String("Divide"))
            mix.divides.append(divideFromElement(child, source));
    }
    return mix;
}

QList<ExchangeTheme> readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeError(
            QStringLiteral("Невозможно открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ExchangeError(QStringLiteral("Невозможно прочитать файл \"%1\": %2")
                                .arg(fileName, file.errorString()));
    return fromDocument(parse(data, fileName), fileName);
}

void writeFile(const QString &fileName, const QList<ExchangeTheme> &themes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExchangeError(
            QStringLiteral("Невозможно создать файл \"%1\": %2").arg(fileName, file.errorString()));
    file.write(serialise(toDocument(themes)));
    if (!file.commit())
        throw ExchangeError(QStringLiteral("Невозможно записать файл \"%1\": %2")
                                .arg(fileName, file.errorString()));
}

} // namespace ExchangeXml
