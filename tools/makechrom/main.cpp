// velmar-makechrom DESCRIPTION.json OUTPUT.chr
// Writes an example chromatogram described by a JSON file (see examplechrom.h).

#include "chromwriter.h"
#include "examplechrom.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstdio>
#include <stdexcept>

namespace {

int failWith(const QString &message, int code)
{
    std::fprintf(stderr, "velmar-makechrom: %s\n", qUtf8Printable(message));
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: velmar-makechrom DESCRIPTION.json OUTPUT.chr\n");
        return 1;
    }
    QFile input(args[0]);
    if (!input.open(QIODevice::ReadOnly))
        return failWith(args[0] + QStringLiteral(": ") + input.errorString(), 2);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failWith(args[0] + QStringLiteral(": not a JSON object: ") + error.errorString(), 2);
    QByteArray bytes;
    try {
        bytes = buildExampleChrom(document.object());
    } catch (const std::runtime_error &e) {
        return failWith(args[0] + QStringLiteral(": ") + QString::fromUtf8(e.what()), 2);
    }
    if (!ChromWriter::writeFile(args[1], bytes))
        return failWith(args[1] + QStringLiteral(": cannot write the file"), 2);
    return 0;
}
