#pragma once

#include <QByteArray>

// Lines a C library prints on the standard error itself (libxlsxwriter's
// "[ERROR] …"), which would reach the user without the program's form: while
// an object lives, what is written to file descriptor 2 goes to a file in
// memory; when the last such object ends, the descriptor is given back and
// each line goes to Qt's log as "<library>: <line>", which the tool prints
// after its prefix and the window keeps in its log. Objects on several
// threads share one capture.
class LibraryMessages
{
public:
    explicit LibraryMessages(const QByteArray &library);
    ~LibraryMessages();

    LibraryMessages(const LibraryMessages &) = delete;
    LibraryMessages &operator=(const LibraryMessages &) = delete;

private:
    QByteArray m_library;
    bool m_capturing = false;
};
