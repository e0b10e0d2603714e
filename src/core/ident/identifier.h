#pragma once

#include "identificationresult.h"
#include "methodnames.h"

#include <optional>

class BatchIdentifier;
class CatalogueStore;
class TChromModule;

// Identifies one chromatogram against one type of the catalogue: reads the
// type, its grades with their demands, the catalogue's revision and schema
// version in one view of the catalogue (CatalogueStore::View), compares every grade
// and hands back the whole IdentificationResult. Moves no cursor of any list;
// the comparison is the batch identifier's, so the window and the tool agree.
class Identifier
{
public:
    // store: the catalogue the reads go through; location: the catalogue as
    // named to the user (file path or server address).
    Identifier(const CatalogueStore &store, QString location);

    // The chromatogram the module holds, as named by chromatogram (its path,
    // digest and texts, see facts()), against the type of key typeKey with
    // concentration source concNumber. method, when given, replaces the
    // chromatogram's own method names (a method file read afterwards).
    // Throws CatalogueError when the catalogue cannot be read; a type that is
    // no longer there gives a result without grades and without type name.
    IdentificationResult identify(const TChromModule &chrom, const IdentifiedChromatogram &facts,
                                  int typeKey, int concNumber,
                                  const std::optional<MethodNames> &method = {}) const;

    // The same for grades a batch identifier read already, within the view of
    // the catalogue the caller holds open (the type, revision and schema
    // version are read in it): the window's identification reads the grades
    // once for its result list and this value. inMix and method as the batch
    // compares them.
    IdentificationResult identify(const BatchIdentifier &batch, const InMixTable &inMix,
                                  const MethodNames &method, const IdentifiedChromatogram &facts,
                                  int typeKey, int concNumber) const;

    // The facts of the chromatogram the module holds, read from file path:
    // the SHA-256 of its bytes (empty when unreadable), the analysis time,
    // operator and sample texts.
    static IdentifiedChromatogram facts(const TChromModule &chrom, const QString &path);

private:
    const CatalogueStore &m_store;
    QString m_location;
};
