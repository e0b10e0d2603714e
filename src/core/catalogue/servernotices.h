#pragma once

#include <QSqlDatabase>

// The server's notices (WARNING:, NOTICE: lines the server sends beside a
// statement's result) go through Qt's message log, as a warning without the
// trailing line break, instead of libpq's default, which writes them straight
// to stderr: so the front end that installed a message handler decides how
// they are shown (the tool writes them after its prefix).
namespace ServerNotices {

// Routes the notices of the open server connection db; does nothing for a
// catalogue file.
void route(const QSqlDatabase &db);

} // namespace ServerNotices
