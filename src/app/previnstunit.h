#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ActivationServer;
class QLockFile;

// Keeps one running copy of the program per user. The first copy holds a lock
// file and listens on a local socket; a later copy finds the lock held, asks the
// first copy over the socket to come forward, and ends. The lock file records
// the holder's process, so a copy that crashed does not block the next start.
// Both live in the user's private runtime folder (mode 0700), never in the shared
// temporary folder, so another user can neither block the start nor listen in;
// the socket accepts this user only. The running copy answers each request, so a
// later copy knows it was heard; the socket keeps listening for as long as the
// copy runs, whatever its clients do (ActivationServer). When the guard cannot
// be set up the program starts anyway, unguarded, rather than end without a word.
class PrevInstUnit : public QObject
{
    Q_OBJECT

public:
    // key: name of the lock and the socket; by default instanceKey().
    explicit PrevInstUnit(QString key = instanceKey(), QObject *parent = nullptr);
    ~PrevInstUnit() override;

    // False when another copy runs and has been asked to come forward: this
    // process ends. True otherwise: for the first copy, which then answers
    // activation requests, and when the guard cannot be set up (a line on
    // stderr says so).
    // AFileName: a chromatogram named on this copy's command line, handed to
    // the running copy with the request (made absolute first: the running
    // copy has a working folder of its own).
    bool IsFirstInstance(const QString &AFileName = QString());

    // "OrvikIdentificator-" + the user's id, so every user has a copy of his
    // own. VELMAR_INSTANCE_KEY, when set, is appended (tests use it to keep
    // apart from a copy the developer runs).
    static QString instanceKey();

    // Asks the copy listening under key to come forward and, when fileName
    // is not empty, to open that chromatogram; true when the running copy
    // acknowledged it. Tries again for a while when it gets no answer.
    static bool sendActivation(const QString &key, const QString &fileName = QString());

    // How long a connection may stay without sending its request; set before
    // IsFirstInstance.
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }

    // The user's runtime folder when it is private (owned by the user, closed
    // to everyone else); empty otherwise.
    static QString privateFolder();
    // Full path of the socket for key in the private folder ("<key>.lock" beside
    // it is the lock); empty without a private folder.
    static QString serverName(const QString &key);

signals:
    // A later copy asked this one to come forward.
    void activationRequested();
    // ... and to open this chromatogram (after activationRequested).
    void openRequested(const QString &fileName);

private:
    void handleRequest(const QByteArray &line);
    static bool startUnguarded(const char *reason);

    QString m_key;
    int m_idleTimeoutMs;
    std::unique_ptr<QLockFile> m_lock;
    ActivationServer *m_server = nullptr;
};
