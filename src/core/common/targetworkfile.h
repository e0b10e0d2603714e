#pragma once

#include <QLockFile>
#include <QString>

// The file a command builds beside its target before putting it in place (a
// backup before it is checked, a catalogue copy before it is complete), so
// that the target is either the old one or the whole new one.
//
// The work file has a fixed name beside the target (".NAME.velmar-ROLE.tmp")
// and a lock file beside it (".NAME.velmar-ROLE.lock", QLockFile: stale as
// soon as the process that holds it is gone). Taking the lock removes what a
// run killed midway left there (the work file and SQLite's -journal, -wal and
// -shm files beside it), so a kill -9 at any point leaves nothing the next
// run of the command does not clear. Two runs towards one target do not mix:
// the second waits for the first, then says that it is busy.
class TargetWorkFile
{
public:
    // Takes the lock and clears the leftovers. Throws FileWriteError naming the
    // target when the lock cannot be taken within waitMs or a leftover cannot
    // be removed.
    TargetWorkFile(const QString &target, const QString &role, int waitMs = 5000);
    // Removes the work file (unless put in place) and gives up the lock.
    ~TargetWorkFile();
    TargetWorkFile(const TargetWorkFile &) = delete;
    TargetWorkFile &operator=(const TargetWorkFile &) = delete;

    // Where to build the new file; it does not exist when the object is made.
    QString path() const { return m_path; }
    // Whether leftovers of an earlier run were removed.
    bool clearedLeftovers() const { return m_cleared; }

    // Syncs the work file to disk and renames it to the target, replacing a
    // regular file there (whose rights it takes) unless replace is false, when
    // an existing target is refused. Throws FileWriteError with the system's
    // reason; the target is then as it was.
    void putInPlace(bool replace = true);

private:
    bool removeWorkFiles();

    QString m_target;
    QString m_path;
    QLockFile m_lock;
    bool m_cleared = false;
    bool m_placed = false;
};
