#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock that lets one copy of the program run from a program folder,
// whoever started it: the file wms.lock, made and kept locked by the copy
// that runs (its process, computer and start written in it, readable by
// every user). A lock is held while it is still locked (the system's own
// list of locks tells so, whether this user may read the file or not), or
// while its text names a copy that still runs: on this computer a process
// of this program started since the computer was, or any copy on another
// computer. Every other file left there (the lock of a copy that died, an
// empty or garbled file, one unreadable to this user, a named pipe) is
// taken over.
class StartLock
{
  public:
    enum class Outcome {
        Taken,    // this copy runs and holds the lock
        ReadOnly, // the folder lets no lock be made, and no copy runs: this one runs, saving nothing
        Refused,  // another copy runs, or no lock can be made: refusal() says why
    };

    // path: the lock file (the program folder's wms.lock).
    explicit StartLock(QString path);
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    // Takes the lock; taken once, it is kept until this object goes.
    Outcome take();
    // Why the start is refused, one sentence for the clerk: "当前系统已打开!"
    // for a copy on this computer; for a copy on another computer its name,
    // the time its lock was written and what to do.
    QString refusal() const { return m_refusal; }
    bool held() const { return m_lock != nullptr; }

  private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QString m_refusal;
};

// The sentence said at login when this copy can save nothing: the program
// folder or the database file (or its folder) may only be read. Empty when
// saving can work.
QString ReadOnlyStartNote(const QString& programFolder, const QString& databaseFile);
