#pragma once
// The collection commands: tarnel scan (and its --import) and tarnel search.
#include <string>
#include <vector>

namespace tarnel::cli {

struct ScanSettings {
    std::vector<std::string> paths; // files and folders
    std::string db;                 // the index file
    unsigned jobs = 0;              // reader processes; 0: one per core
    int timeLimitSeconds = 120;     // per movie
};
int RunScan(const ScanSettings& settings);
// Merges rows written as JSON Lines (by tarnel.scan_one) into the index.
int RunImport(const std::vector<std::string>& files, const std::string& db);
// tarnel scan-worker, the reader process (see scan_reader_process.h).
int RunScanWorker();

enum class SearchKind { Scripts, Asset, Calls };
int RunSearch(const std::string& db, SearchKind kind, const std::string& query, bool json);

} // namespace tarnel::cli
