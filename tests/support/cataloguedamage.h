#pragma once

#include <QString>

// Damages a catalogue file the way a failing disk does: one page of a table's
// b-tree is overwritten with bytes no page can hold.
namespace CatalogueDamage {

// Overwrites the table's last leaf page: the root page itself when the table
// fits on one page, otherwise the right-most leaf under the root (found through
// sqlite_master.rootpage, the page size and the right-most child pointers of
// the interior pages). The rows on earlier pages stay readable, so a read of
// the whole table fails part-way. The WAL is checkpointed into the file first;
// no connection may be open on it. Returns the page number overwritten.
int overwriteLastLeaf(const QString &path, const QString &table);

} // namespace CatalogueDamage
