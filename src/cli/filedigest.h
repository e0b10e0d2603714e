#pragma once

#include <QByteArray>
#include <QString>

// The SHA-256 of a file's bytes as 64 lowercase hex digits, read in blocks
// (never the whole file at once). Empty when the file cannot be read.
namespace FileDigest {

QByteArray sha256(const QString &path);

} // namespace FileDigest
