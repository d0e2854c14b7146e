#include "session/offer_catalogue.h"

#include <system_error>
#include <utility>

#include "catalogue/catalogue.h"
#include "session/page_snapshot.h"
#include "text/time_stamps.h"

namespace quobix {

std::shared_ptr<Catalogue> openCatalogue(const std::filesystem::path& optionsDir,
                                         const CatalogueReport& report) {
    if (optionsDir.empty()) {
        return nullptr;
    }
    std::error_code ignored;  // a folder that cannot be made fails the opening, which says so
    std::filesystem::create_directories(optionsDir, ignored);
    Result<std::unique_ptr<Catalogue>> opened = Catalogue::open(catalogueFile(optionsDir));
    if (!opened) {
        if (report) {
            report(" " + opened.failure().message + "；本次不记录已复制的宝贝。");
        }
        return nullptr;
    }
    return std::move(opened).value();
}

CatalogueHandle::CatalogueHandle(std::filesystem::path optionsDir, CatalogueReport report)
    : m_optionsDir(std::move(optionsDir)), m_report(std::move(report)) {}

std::shared_ptr<Catalogue> CatalogueHandle::get() {
    std::lock_guard lock(m_mutex);
    if (!m_catalogue) {
        m_catalogue = openCatalogue(m_optionsDir, [this](std::string_view line) {
            if (!m_reported && m_report) {
                m_report(line);
            }
            m_reported = true;
        });
    }
    return m_catalogue;
}

Result<std::size_t> forgetOffers(Catalogue& catalogue, const std::vector<std::string>& offerIds) {
    return catalogue.forget(offerIds);
}

std::string catalogueTimeText(std::int64_t seconds) {
    return localMinuteText(seconds);
}

std::string alreadyCopiedLine(const CopyRecord& copy) {
    return "已复制过：" + catalogueTimeText(copy.copiedAt) + " → " + copy.package;
}

std::int64_t catalogueSeconds(std::chrono::system_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

CopyRecorder::CopyRecorder(std::shared_ptr<Catalogue> catalogue, std::string package,
                           PackageKind kind, CatalogueReport report)
    : m_catalogue(std::move(catalogue)),
      m_package(std::move(package)),
      m_kind(kind),
      m_report(std::move(report)) {}

void CopyRecorder::record(std::string_view offerId, std::string_view page,
                          std::chrono::system_clock::time_point at) {
    if (!m_catalogue || m_failed.load()) {
        return;
    }
    OfferSnapshot snapshot = snapshotOfPage(offerId, page);
    snapshot.origin = SnapshotOrigin::Copy;
    snapshot.takenAt = catalogueSeconds(at);
    snapshot.package = m_package;
    snapshot.packageKind = packageKindNumber(m_kind);
    if (const Status recorded = m_catalogue->record(snapshot);
        !recorded && !m_failed.exchange(true) && m_report) {
        m_report(" " + recorded.failure().message + "；此后完成的宝贝不再记录。");
    }
}

}  // namespace quobix
