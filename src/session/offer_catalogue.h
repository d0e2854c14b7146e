#pragma once
// The catalogue of copied offers as the front ends and the runs reach it: opened from the
// options folder, the "already copied" line, and the recording of each packaged item.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "catalogue/catalogue_entry.h"  // IWYU pragma: export (CatalogueEntry, catalogueFile)
#include "shell/package_kind.h"

namespace quobix {

// Held by the front ends as what openCatalogue and CatalogueHandle give; only session/ works
// on it.
class Catalogue;

using CatalogueReport = std::function<void(std::string_view line)>;

// The catalogue of the options folder, made when it is not there; null when there is no
// options folder, or when the file cannot be used: `report` then gets a line that names the
// file and why, and the program goes on without the catalogue.
std::shared_ptr<Catalogue> openCatalogue(const std::filesystem::path& optionsDir,
                                         const CatalogueReport& report);

// The catalogue of one options folder for the whole program run: opened when first asked
// for, and asked for again after a failure (the seller may have moved the file away), which
// is reported only the first time. Safe from any thread.
class CatalogueHandle {
public:
    CatalogueHandle(std::filesystem::path optionsDir, CatalogueReport report);
    // Null while there is no usable catalogue.
    std::shared_ptr<Catalogue> get();

private:
    const std::filesystem::path m_optionsDir;
    const CatalogueReport m_report;
    std::mutex m_mutex;  // the values below
    std::shared_ptr<Catalogue> m_catalogue;
    bool m_reported = false;
};

// "--forget": removes the offers with every look at them; how many the catalogue held.
Result<std::size_t> forgetOffers(Catalogue& catalogue, const std::vector<std::string>& offerIds);

// A catalogue time for people: local, to the minute ("2027-01-03 09:05").
std::string catalogueTimeText(std::int64_t seconds);

// "已复制过：<time> → <package>", the time local to the minute.
std::string alreadyCopiedLine(const CopyRecord& copy);

// Records the items that go into one package, each from its detail page, when its row is
// kept. The first failure to write is reported; the run goes on without the rest. Safe from
// every worker.
class CopyRecorder {
public:
    CopyRecorder(std::shared_ptr<Catalogue> catalogue, std::string package, PackageKind kind,
                 CatalogueReport report);

    void record(std::string_view offerId, std::string_view page,
                std::chrono::system_clock::time_point at = std::chrono::system_clock::now());

private:
    std::shared_ptr<Catalogue> m_catalogue;
    std::string m_package;
    PackageKind m_kind;
    CatalogueReport m_report;
    std::atomic<bool> m_failed{false};
};

// The seconds since 1970-01-01 UTC of a moment, as the catalogue keeps them.
std::int64_t catalogueSeconds(std::chrono::system_clock::time_point at);

}  // namespace quobix
