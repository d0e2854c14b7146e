#pragma once
// The catalogue of copied offers: an SQLite file in the options folder that keeps every look
// at every offer a harvest packaged or the source check read. Nothing is ever overwritten: a
// later look adds a snapshot, and only forget() removes anything.
//
// Every snapshot is written in one transaction, so a process killed while it writes leaves
// the snapshot whole or absent. The file is in write-ahead-log mode, so the desktop program
// and a command-line run write at once; a write waits a bounded time for the other's.
// Safe to use from several threads.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "catalogue/catalogue_entry.h"
#include "catalogue/offer_snapshot.h"
#include "catalogue/sqlite_database.h"

namespace quobix {

// How long a write waits for another process's write before it gives up.
inline constexpr int kCatalogueBusyWaitMs = 5000;

class Catalogue {
public:
    // Opens the catalogue at `file`, making it when it is not there (an empty file counts as
    // not there). Fails, with a message that names the file, when it is damaged, is another
    // program's database, or is of a later version: such a file is left as it is.
    static Result<std::unique_ptr<Catalogue>> open(const std::filesystem::path& file);

    const std::filesystem::path& file() const { return m_file; }

    Status record(const OfferSnapshot& snapshot);

    // The newest copy of the offer; std::nullopt when no harvest has packaged it.
    std::optional<CopyRecord> lastCopy(std::string_view offerId);
    // Every offer, newest copy first.
    std::vector<CatalogueEntry> entries();
    // The newest snapshot; with `seen`, the newest that found the offer on its page.
    std::optional<OfferSnapshot> latest(std::string_view offerId, bool seen = false);
    // Every snapshot of the offer, oldest first.
    std::vector<OfferSnapshot> history(std::string_view offerId);
    // Removes the offers with every snapshot of theirs; how many offers the catalogue held.
    Result<std::size_t> forget(const std::vector<std::string>& offerIds);

private:
    Catalogue(std::filesystem::path file, SqliteDatabase db)
        : m_file(std::move(file)), m_db(std::move(db)) {}
    Failure failure(std::string_view what) const;
    OfferSnapshot readSnapshot(std::int64_t id, SqliteStatement& row);
    std::vector<OfferSnapshot> snapshots(std::string_view sqlTail, std::string_view offerId);

    std::filesystem::path m_file;
    std::mutex m_mutex;  // the connection
    SqliteDatabase m_db;
};

}  // namespace quobix
