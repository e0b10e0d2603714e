#pragma once

#include "audithistory.h"
#include "exchangecatalogue.h"
#include "exchangetypes.h"
#include "namematching.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
class ReadSnapshot;

// The catalogue's rows as plain values, each with its key. A value read from
// the store is also what a change of that row is checked against: the change
// is written only while the row still holds the values read.
struct StoredType {
    int key = 0;
    QString name;
    QString comment;
    bool user = false; // a type the user made (GostTheme), as against a standard one
    int gradeCount = 0;
};

struct StoredGrade {
    int key = 0;
    int type = 0;
    QString name;
    QString comment;
};

struct StoredComponent {
    int key = 0;
    int grade = 0;
    QString name;     // the name in the chromatography method
    QString gostName; // the name in the standard
    double minConc = 0;
    double maxConc = 0;
    bool enabled = false; // true: the demand is switched off
    bool isGroup = false;
};

struct StoredRatio {
    int key = 0;
    int grade = 0;
    int dividend = 0; // keys of components of the same grade
    int divisor = 0;
    double minConc = 0;
    double maxConc = 0;
    bool enabled = false; // true: the demand is switched off
};

struct StoredGradeTree {
    StoredGrade grade;
    QList<StoredComponent> components;
    QList<StoredRatio> ratios;
};

struct StoredTypeTree {
    StoredType type;
    QList<StoredGradeTree> grades;
};

// Rows of the four tables, each kind in key order: a part of the catalogue as
// read, or as it is to be.
struct CatalogueRows {
    QList<StoredType> types;
    QList<StoredGrade> grades;
    QList<StoredComponent> components;
    QList<StoredRatio> ratios;

    bool isEmpty() const
    {
        return types.isEmpty() && grades.isEmpty() && components.isEmpty() && ratios.isEmpty();
    }
};

// What names the catalogue's content: its revision (nothing for a catalogue
// without one) and its content fingerprint, read in one view.
struct StoredIdentity {
    std::optional<qint64> revision;
    QString fingerprint;
};

// A type with its grades, as the list of types and grades shows them.
struct StoredTypeGrades {
    StoredType type;
    QList<StoredGrade> grades;
};

// A demand of a grade as the comparison reads it: a component by its two
// names, a ratio by the method names of its ends.
struct StoredDemand {
    int grade = 0;
    QString name;      // a component's method name; a ratio's dividend
    QString otherName; // a component's standard name; a ratio's divisor
    double minConc = 0;
    double maxConc = 0;
    bool enabled = false; // true: the demand is switched off
};

// What an import did: the keys of the types it created or replaced, in the
// file's order, and among them those it replaced.
struct ImportOutcome {
    QList<int> keys;
    QList<int> replaced;
};

// The catalogue's operations by key. Every read is one view of the catalogue
// (ReadSnapshot); every change is one write transaction of its own, begun with
// the write lock (a file) and committed or rolled back whole, so nothing is
// half-written and no cursor moves. A change of an existing row names the row
// by the value read of it and is written only while the row still holds those
// values: a row another program changed meanwhile is refused with
// CatalogueError::rowChanged(), one it deleted with rowGone(), and the other
// change is never written over. The audit trail records every change under
// the login of the connection (the process's user in a file, the server's
// login on a server). A catalogue that may not be changed refuses a change
// before anything is written. Every failure is a CatalogueError (and
// the exchange's own errors for files and names).
class CatalogueStore
{
public:
    // Opens a connection of its own to the catalogue (a file or a server
    // address) and closes it at the end. Throws CatalogueError.
    CatalogueStore(const QString &location, int busyTimeoutMs);
    // Works over a connection another object holds and keeps open for as long
    // as the store lives (the database module's).
    struct Shared {
        QString connectionName;
    };
    explicit CatalogueStore(Shared connection);
    ~CatalogueStore();

    CatalogueStore(const CatalogueStore &) = delete;
    CatalogueStore &operator=(const CatalogueStore &) = delete;

    // The file's path or the server's address.
    QString location() const;
    bool isReadOnly() const;
    // "Каталог … открыт только для чтения …" with the right that is missing.
    QString readOnlyText() const;
    // The revision last committed; nothing for a catalogue without one.
    std::optional<qint64> revision() const;
    // The content fingerprint (CatalogueFingerprint): 64 hexadecimal digits.
    QString fingerprint() const;
    // The revision and the fingerprint of the same content.
    StoredIdentity identity() const;
    // "Каталог <file> повреждён".
    QString damagedText() const;
    // The version of the catalogue's layout (CatalogueSchema).
    int schemaVersion() const;
    // True for a server connection known to be broken (the server restarted,
    // the network went away): every statement fails until reconnect().
    bool connectionLost() const;
    // Makes the lost connection to the server again (ServerReconnect), for
    // every reader and writer of this store's connection. Throws CatalogueError.
    void reconnect();
    // Who reads and writes: the server's session_user on a server, the
    // operating system's login on a file (the login the audit trail records).
    QString login() const;

    // Keeps one view of the catalogue while it lives: the store's reads made
    // meanwhile all see the catalogue as it stood at the first (ReadSnapshot).
    class View
    {
    public:
        // Throws CatalogueError when the view cannot be begun.
        explicit View(const CatalogueStore &store);
        ~View();
        View(const View &) = delete;
        View &operator=(const View &) = delete;

    private:
        std::unique_ptr<ReadSnapshot> m_snapshot;
    };

    // --- Reads ---------------------------------------------------------------
    // Every type in key order (the order of the types page), with its number of grades.
    QList<StoredType> types() const;
    // The same with every type's grades in key order, from one view.
    QList<StoredTypeGrades> typesAndGrades() const;
    // The type with the key; nothing when there is none.
    std::optional<StoredType> type(int key) const;
    QList<StoredGrade> grades(int typeKey) const;
    QList<StoredComponent> components(int gradeKey) const;
    QList<StoredRatio> ratios(int gradeKey) const;
    // The type with its grades, their components and ratios, all in key
    // order, from one view. Throws rowGone() when there is no such type.
    StoredTypeTree typeTree(int key) const;
    // The types with the keys and every row below them, from one view (a key
    // with no type gives no rows).
    CatalogueRows rowsOfTypes(const QList<int> &typeKeys) const;
    // The demands of many grades at once (one statement per kind for a
    // slice of thousands of grades, not two per grade): every component,
    // then every ratio, each grade's in key order, the grades in key order.
    void demands(const std::vector<int> &gradeKeys,
                 const std::function<void(const StoredDemand &)> &component,
                 const std::function<void(const StoredDemand &)> &ratio) const;
    // How many ratios name the component as dividend or divisor.
    int ratiosUsing(int componentKey) const;
    // The audit trail's entries, oldest first, as AuditHistory::read selects them.
    QList<AuditHistory::Entry> history(const QString &since, const QString &typeName) const;
    // The same, each entry handed to visit as it is read (the trail may hold millions).
    void history(const QString &since, const QString &typeName,
                 const std::function<void(const AuditHistory::Entry &)> &visit) const;

    // --- Adding (each returns the new row's key) -----------------------------
    // A new user type.
    int addType(const QString &name, const QString &comment = {});
    int addGrade(int typeKey, const QString &name, const QString &comment = {});
    // The component's grade, names, limits and flags as given (its key is not used).
    int addComponent(const StoredComponent &component);
    // Dividend and divisor must be components of the grade (the catalogue
    // refuses a ratio without them).
    int addRatio(const StoredRatio &ratio);
    // The names not yet among the grade's components (letter case aside),
    // each with both names the same: the components first, then the groups, all
    // or none. Returns the keys of the rows added.
    QList<int> addComponentsFromMethod(int gradeKey, const QStringList &components,
                                       const QStringList &groups);

    // --- Changing a row read before --------------------------------------------
    void renameType(const StoredType &read, const QString &name);
    void setTypeComment(const StoredType &read, const QString &comment);
    void renameGrade(const StoredGrade &read, const QString &name);
    void renameComponent(const StoredComponent &read, const QString &name, const QString &gostName);
    void setComponentLimits(const StoredComponent &read, double minConc, double maxConc);
    void setComponentEnabled(const StoredComponent &read, bool enabled);
    void setRatioLimits(const StoredRatio &read, double minConc, double maxConc);
    void setRatioEnabled(const StoredRatio &read, bool enabled);

    // --- Deleting a row read before (the rows below it go with it) --------------
    void deleteType(const StoredType &read);
    void deleteGrade(const StoredGrade &read);
    // The ratios naming the component go with it.
    void deleteComponent(const StoredComponent &read);
    void deleteRatio(const StoredRatio &read);
    // Every component of the grade, and with them its ratios.
    void clearComponents(int gradeKey);

    // --- Putting rows back ------------------------------------------------------
    // Makes the rows of expected hold the values of wanted, in one transaction:
    // a row (by kind and key) in both is changed, one only in expected deleted,
    // one only in wanted inserted under its own key. Every row of expected must
    // still hold its values, no row of wanted's own may exist, and a deleted
    // row may keep no rows below it that expected does not name; otherwise
    // another program changed the catalogue since, the change is refused with
    // rowChanged() or rowGone(), and nothing is written.
    void replaceRows(const CatalogueRows &expected, const CatalogueRows &wanted);

    // The example catalogue as delivered, for a catalogue just created and
    // filled: every type's standard flag as given (key → flag), then an empty
    // audit trail that names no login of the machine that built it. Each
    // statement commits on its own.
    void markDelivered(const QList<std::pair<int, bool>> &standardFlags);

    // --- Types whole ----------------------------------------------------------
    // A new user type named name (cut to 99 characters) with copies of the
    // type's grades, components and ratios. Returns its key.
    int duplicateType(int key, const QString &name);
    // The types with the keys as the exchange file holds them, from one view.
    // Throws rowGone() when one of them is not there (deleted by another
    // program): an export never leaves a type out silently.
    QList<ExchangeTheme> exportTypes(const QList<int> &keys) const;
    // Writes the types to the exchange file, replacing it; a failed write
    // leaves the earlier file as it was, and the file never takes the place of
    // the catalogue. Throws ExchangeError, FileWriteError, CatalogueError.
    void exportToFile(const QList<int> &keys, const QString &file) const;
    // Creates a type for every type given (named newName when given), one
    // transaction for all; a name already taken is refused or replaced as
    // taken says (ExchangeCatalogue::NameTaken; TypeNameTakenError).
    ImportOutcome
    importTypes(const QList<ExchangeTheme> &types,
                const std::optional<QString> &newName = std::nullopt,
                ExchangeCatalogue::NameTaken taken = ExchangeCatalogue::NameTaken::Refuse);
    // The same without looking at the names (every type is created).
    QList<int> importTypesAsNew(const QList<ExchangeTheme> &types,
                                const std::optional<QString> &newName = std::nullopt);
    // One grade of the type with its components and ratios (an element of
    // an exchange file), in one transaction. Returns the new grade's key.
    int importGrade(const ExchangeMix &grade, int typeKey);
    // Reads the exchange file whole, then imports it as importTypesAsNew.
    QList<int> importFile(const QString &file,
                          const std::optional<QString> &newName = std::nullopt);
    // The method names of the types' components: every component whose
    // standard name one of source's names (the standard name, then the method
    // name) shares gets that method name, in one transaction for all types.
    void replaceComponentNames(const QList<int> &typeKeys,
                               const std::vector<NameMatching::SourceName> &source);

private:
    // Result sets read and write over the store's connection; test fixtures
    // make another program's edits over it.
    friend class TResultSet;
    friend struct StoreConnectionForTests;

    QSqlDatabase db() const;

    QString m_connectionName;
    bool m_ownConnection = false;
};
