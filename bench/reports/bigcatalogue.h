#pragma once

class TDBModule;

// The big type of the report benchmarks: 1,000 grades of 20 components each,
// with bounds as people type them, filled straight into the catalogue.
namespace BigCatalogue {

constexpr int Grades = 1000;
constexpr int ComponentsPerGrade = 20;

// Adds the type and its grades (Grades unless told); returns the type's key.
int fill(TDBModule &module, int grades = Grades);

} // namespace BigCatalogue
