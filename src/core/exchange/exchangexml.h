#pragma once

#include "exchangetypes.h"

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QString>

// The exchange file of mixture types: conversion between the document
// (root USER, one Theme per type) and the plain type tree, and its bytes on disk.
// Every reading function throws ExchangeError; `source` is the file name the
// messages name (empty when the document did not come from a file).
namespace ExchangeXml {

// Builds a new document with the root USER and one Theme per type, children in
// the fixed order of the format, all Components of a grade before its Divides.
QDomDocument toDocument(const QList<ExchangeTheme> &themes);

// The markup on one line (no whitespace between elements), UTF-8, no declaration.
QByteArray serialise(const QDomDocument &document);

// Parses the bytes of a file; a byte-order mark, a declaration, comments and
// processing instructions before the root are accepted.
QDomDocument parse(const QByteArray &data, const QString &source);

// Every child element of the document element, whatever its name, is a type.
QList<ExchangeTheme> fromDocument(const QDomDocument &document, const QString &source);

// A type from its element: Name, Comment, GostTheme, and one grade per Mix
// child; other children are ignored.
ExchangeTheme themeFromElement(const QDomElement &element, const QString &source);

// A grade from a Mix element: Name, Comment, one component per Component child
// and one ratio per Divide child; other children are ignored.
ExchangeMix mixFromElement(const QDomElement &element, const QString &source);

QList<ExchangeTheme> readFile(const QString &fileName);

// Writes the document of the types, replacing any existing file; on failure the
// existing file is left as it was.
void writeFile(const QString &fileName, const QList<ExchangeTheme> &themes);

} // namespace ExchangeXml
