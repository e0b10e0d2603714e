#pragma once

#include "checkedsavefile.h"
#include "exchangetypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// The exchange file of mixture types: the root USER with one Theme per type,
// read and written by streaming, so memory follows the size of the file and time
// grows linearly with it. Every function throws ExchangeError; `source` is the
// file name the messages name (empty when the data did not come from a file).
namespace ExchangeXml {

// Larger files are refused before anything is read.
constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;
// Elements nested deeper than this are refused (the format itself uses five levels).
constexpr int MaxDepth = 32;

// The document of the types: root USER, one Theme per type, children in the
// fixed order of the format, all Components of a grade before its Divides; on one
// line (no whitespace between elements), UTF-8, no declaration. An empty text is
// the empty element <Name/>. A text holding a character that XML cannot carry is
// refused.
void write(QIODevice &device, const QList<ExchangeTheme> &themes);
QByteArray serialise(const QList<ExchangeTheme> &themes);

// Reads the types of a document. A byte-order mark, a declaration, comments and
// processing instructions before the root are accepted. Refused: markup that does
// not parse, a root other than USER, a root without any type, a document type
// declaration, an entity reference, nesting deeper than MaxDepth, a value that
// does not convert. Every element under the root is a type whatever its name;
// under a type only Mix counts, under a grade only Component and Divide; other
// elements are passed over.
QList<ExchangeTheme> read(QIODevice &device, const QString &source);
QList<ExchangeTheme> parse(const QByteArray &data, const QString &source);

// Reads an exchange file. Anything that is not a regular file (a folder, a FIFO,
// a device) and files above MaxFileSize are refused before reading.
QList<ExchangeTheme> readFile(const QString &fileName);

// Writes the document of the types, replacing any existing regular file. Every
// write is checked: on failure (a full disk) the message names the file and the
// reason, and the existing file is left as it was. A path that names a device,
// a FIFO, a folder or one of inputs is refused before anything is written.
void writeFile(const QString &fileName, const QList<ExchangeTheme> &themes,
               const QList<CheckedSaveFile::Input> &inputs = {});

} // namespace ExchangeXml
