/*
 * Keeps a history of offers in an SQLite file: an offer has snapshots, and a snapshot has ordered
 * rows of price tiers, variants and pictures. Opening checks whose file it is before writing to
 * it, then sets up the connection. Later reads and writes share one mutex, and each write is a
 * single transaction, so a failed step leaves nothing behind. The newest snapshot is the one with
 * the highest row id, not the latest time.
 */
#include "catalogue/catalogue.h"
#include "base/path_text.h"

#include <utility>

namespace quobix {
namespace {

// "QBXC": marks the file as this program's catalogue, so that another program's database
// at the same place is never taken for one (and never changed).
constexpr std::int64_t kApplicationId = 0x51425843;
// Kept in the file's user_version. prepareSchema() refuses a higher number and accepts this or a
// lower one without changing the tables.
constexpr std::int64_t kSchemaVersion = 1;

// Deleting an offer takes its snapshots with it, and those take their tiers, variants and
// pictures, but only while foreign_keys is on. Column order matters in the last three tables,
// because record() fills them without naming columns.
constexpr const char* kSchema = R"sql(
CREATE TABLE offers (
  offer_id TEXT PRIMARY KEY NOT NULL,
  added_at INTEGER NOT NULL
);
CREATE TABLE snapshots (
  id INTEGER PRIMARY KEY,
  offer_id TEXT NOT NULL REFERENCES offers(offer_id) ON DELETE CASCADE,
  taken_at INTEGER NOT NULL,
  origin TEXT NOT NULL CHECK (origin IN ('copy', 'check')),
  gone INTEGER NOT NULL DEFAULT 0,
  title TEXT NOT NULL DEFAULT '',
  category TEXT NOT NULL DEFAULT '',
  stock TEXT NOT NULL DEFAULT '',
  reference_price TEXT NOT NULL DEFAULT '',
  package TEXT NOT NULL DEFAULT '',
  package_kind INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX snapshots_of_offer ON snapshots(offer_id, id);
CREATE TABLE price_tiers (
  snapshot_id INTEGER NOT NULL REFERENCES snapshots(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  minimum TEXT NOT NULL,
  price TEXT NOT NULL,
  PRIMARY KEY (snapshot_id, position)
);
CREATE TABLE variants (
  snapshot_id INTEGER NOT NULL REFERENCES snapshots(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  first_value TEXT NOT NULL,
  second_value TEXT NOT NULL,
  price TEXT NOT NULL,
  stock TEXT NOT NULL,
  PRIMARY KEY (snapshot_id, position)
);
CREATE TABLE pictures (
  snapshot_id INTEGER NOT NULL REFERENCES snapshots(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  address TEXT NOT NULL,
  PRIMARY KEY (snapshot_id, position)
);
)sql";

// readSnapshot() reads these by number, from id as 0 to package_kind as 10, so both must change
// together.
constexpr const char* kSnapshotColumns =
    "SELECT id, offer_id, taken_at, origin, gone, title, category, stock, reference_price, "
    "package, package_kind FROM snapshots ";

// Ends the transaction it began: committed when asked, else rolled back.
class Transaction {
public:
    // IMMEDIATE takes SQLite's write lock at once. Two programs opening the same new file thus
    // cannot both make the tables: the later one finds the mark already there.
    explicit Transaction(SqliteDatabase& db) : m_db(db), m_open(db.execute("BEGIN IMMEDIATE")) {}
    ~Transaction() {
        if (m_open) {
            m_db.execute("ROLLBACK");
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool began() const { return m_open; }
    // A failed COMMIT leaves m_open true, so the destructor still rolls back.
    bool commit() {
        m_open = !m_db.execute("COMMIT");
        return !m_open;
    }

private:
    SqliteDatabase& m_db;
    bool m_open;
};

std::optional<std::int64_t> pragmaNumber(SqliteDatabase& db, const char* sql) {
    SqliteStatement statement = db.prepare(sql);
    if (!statement.step()) {
        return std::nullopt;
    }
    return statement.integer(0);
}

Failure openFailure(const std::filesystem::path& file, const std::string& why) {
    return {FailureKind::Invalid, "货源目录无法使用：" + utf8Of(file) + "：" + why};
}

// Makes the tables of a file that has none; checks the mark of one that has.
Status prepareSchema(SqliteDatabase& db, const std::filesystem::path& file) {
    Transaction transaction(db);
    if (!transaction.began()) {
        return openFailure(file, db.lastErrorCode() == SQLITE_NOTADB ? "文件已损坏，或不是数据库"
                                                                     : db.lastError());
    }
    const auto application = pragmaNumber(db, "PRAGMA application_id");
    const auto tables = pragmaNumber(db, "SELECT count(*) FROM sqlite_master");
    const auto version = pragmaNumber(db, "PRAGMA user_version");
    if (!application || !tables || !version) {
        return openFailure(file, db.lastErrorCode() == SQLITE_NOTADB ? "文件已损坏，或不是数据库"
                                                                     : db.lastError());
    }
    if (*application == kApplicationId) {
        if (*version > kSchemaVersion) {
            return openFailure(file, "这是更新版本的程序写的货源目录");
        }
        return Done{};
    }
    // A new file has neither mark nor tables. An unmarked file with, say, 3 tables belongs to
    // something else, as does an empty one with a foreign mark.
    if (*application != 0 || *tables != 0) {
        return openFailure(file, "这是别的程序的数据库");
    }
    // Both numbers live in the database header and are covered by the transaction, so the mark and
    // the tables appear together or not at all.
    const std::string mark = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (!db.execute(kSchema) || !db.execute(mark.c_str()) || !transaction.commit()) {
        return openFailure(file, db.lastError());
    }
    return Done{};
}

}  // namespace

std::filesystem::path catalogueFile(const std::filesystem::path& optionsDir) {
    return optionsDir / kCatalogueFileName;
}

Result<std::unique_ptr<Catalogue>> Catalogue::open(const std::filesystem::path& file) {
    Result<SqliteDatabase> opened = SqliteDatabase::open(file, kCatalogueBusyWaitMs);
    if (!opened) {
        return openFailure(file, opened.failure().message);
    }
    SqliteDatabase db = std::move(opened).value();
    if (const Status schema = prepareSchema(db, file); !schema) {
        return schema.failure();
    }
    // Only a file known for ours is switched to the write-ahead log.
    SqliteStatement journal = db.prepare("PRAGMA journal_mode = WAL");
    if (!journal.step() || journal.text(0) != "wal") {
        return openFailure(file, "无法打开预写日志：" + db.lastError());
    }
    // Both settings belong to the connection and are made at each open. SQLite ignores
    // foreign_keys inside a transaction, so this must follow prepareSchema(). With the write-ahead
    // log, NORMAL may lose the last commits in a power cut but keeps the file consistent.
    if (!db.execute("PRAGMA foreign_keys = ON") || !db.execute("PRAGMA synchronous = NORMAL")) {
        return openFailure(file, db.lastError());
    }
    return std::unique_ptr<Catalogue>(new Catalogue(file, std::move(db)));
}

// Reads the connection's latest error, so call it before another statement replaces that. On an
// early return the text is built before the Transaction is destroyed and rolls back.
Failure Catalogue::failure(std::string_view what) const {
    return {FailureKind::Unwritable,
            std::string(what) + "：" + utf8Of(m_file) + "：" + m_db.lastError()};
}

Status Catalogue::record(const OfferSnapshot& snapshot) {
    // Declared before the transaction and so released after it: a rollback still runs under the
    // mutex.
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.began()) {
        return failure("货源目录写不进去");
    }
    // The offer's row must exist before a snapshot can refer to it. For an offer already known,
    // IGNORE keeps the row with its first added_at.
    bool written = m_db.prepare("INSERT OR IGNORE INTO offers (offer_id, added_at) VALUES (?, ?)")
                       .bind(1, snapshot.offerId)
                       .bind(2, snapshot.takenAt)
                       .run();
    written = written && m_db.prepare(
                                 "INSERT INTO snapshots (offer_id, taken_at, origin, gone, title, "
                                 "category, stock, reference_price, package, package_kind) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                             .bind(1, snapshot.offerId)
                             .bind(2, snapshot.takenAt)
                             .bind(3, snapshot.origin == SnapshotOrigin::Copy ? "copy" : "check")
                             .bind(4, std::int64_t{snapshot.gone ? 1 : 0})
                             .bind(5, snapshot.title)
                             .bind(6, snapshot.categoryId)
                             .bind(7, snapshot.stock)
                             .bind(8, snapshot.referencePrice)
                             .bind(9, snapshot.package)
                             .bind(10, std::int64_t{snapshot.packageKind})
                             .run();
    // Read before the inserts below, which move SQLite's last row id on. After a failed insert it
    // is stale, but then the loops do not run.
    const std::int64_t id = m_db.lastInsertId();
    // The index becomes the position, so two tiers are stored as 0 and 1 and read back in that
    // order.
    for (std::size_t i = 0; written && i < snapshot.tiers.size(); ++i) {
        written = m_db.prepare("INSERT INTO price_tiers VALUES (?, ?, ?, ?)")
                      .bind(1, id)
                      .bind(2, static_cast<std::int64_t>(i))
                      .bind(3, snapshot.tiers[i].minimum)
                      .bind(4, snapshot.tiers[i].price)
                      .run();
    }
    for (std::size_t i = 0; written && i < snapshot.variants.size(); ++i) {
        const SnapshotVariant& variant = snapshot.variants[i];
        written = m_db.prepare("INSERT INTO variants VALUES (?, ?, ?, ?, ?, ?)")
                      .bind(1, id)
                      .bind(2, static_cast<std::int64_t>(i))
                      .bind(3, variant.firstValue)
                      .bind(4, variant.secondValue)
                      .bind(5, variant.price)
                      .bind(6, variant.stock)
                      .run();
    }
    for (std::size_t i = 0; written && i < snapshot.pictures.size(); ++i) {
        written = m_db.prepare("INSERT INTO pictures VALUES (?, ?, ?)")
                      .bind(1, id)
                      .bind(2, static_cast<std::int64_t>(i))
                      .bind(3, snapshot.pictures[i])
                      .run();
    }
    if (!written || !transaction.commit()) {
        return failure("货源目录写不进去");
    }
    return Done{};
}

std::optional<CopyRecord> Catalogue::lastCopy(std::string_view offerId) {
    std::lock_guard lock(m_mutex);
    // Newest by id, so a clock set back does not matter. Checks are passed over: with a copy as id
    // 4 and a check as id 7, row 4 is the answer.
    SqliteStatement row = m_db.prepare(
        "SELECT taken_at, package, package_kind FROM snapshots WHERE offer_id = ? AND "
        "origin = 'copy' ORDER BY id DESC LIMIT 1");
    row.bind(1, offerId);
    if (!row.step()) {
        return std::nullopt;
    }
    return CopyRecord{row.integer(0), row.text(1), static_cast<int>(row.integer(2))};
}

std::vector<CatalogueEntry> Catalogue::entries() {
    std::lock_guard lock(m_mutex);
    // The LEFT JOIN keeps offers that were checked but never copied; their copy time is NULL,
    // which SQLite sorts lowest, so DESC lists them last. The title comes from the newest snapshot
    // not marked gone, so a later gone one does not hide it.
    SqliteStatement row = m_db.prepare(R"sql(
SELECT o.offer_id,
  (SELECT title FROM snapshots WHERE offer_id = o.offer_id AND gone = 0 ORDER BY id DESC LIMIT 1),
  c.package, c.taken_at,
  (SELECT max(taken_at) FROM snapshots WHERE offer_id = o.offer_id AND origin = 'check')
FROM offers o
LEFT JOIN snapshots c ON c.id = (SELECT max(id) FROM snapshots
                                 WHERE offer_id = o.offer_id AND origin = 'copy')
ORDER BY c.taken_at DESC, o.offer_id)sql");
    std::vector<CatalogueEntry> entries;
    while (row.step()) {
        entries.push_back({row.text(0), row.text(1), row.text(2), row.integer(3), row.integer(4)});
    }
    return entries;
}

// Takes no lock, since snapshots() already holds the mutex. The row must be one selected with
// kSnapshotColumns; it is not stepped here, so the caller's loop can go on from it.
OfferSnapshot Catalogue::readSnapshot(std::int64_t id, SqliteStatement& row) {
    OfferSnapshot snapshot;
    snapshot.offerId = row.text(1);
    snapshot.takenAt = row.integer(2);
    snapshot.origin = row.text(3) == "check" ? SnapshotOrigin::Check : SnapshotOrigin::Copy;
    snapshot.gone = row.integer(4) != 0;
    snapshot.title = row.text(5);
    snapshot.categoryId = row.text(6);
    snapshot.stock = row.text(7);
    snapshot.referencePrice = row.text(8);
    snapshot.package = row.text(9);
    snapshot.packageKind = static_cast<int>(row.integer(10));
    SqliteStatement tiers = m_db.prepare(
        "SELECT minimum, price FROM price_tiers WHERE snapshot_id = ? ORDER BY position");
    tiers.bind(1, id);
    while (tiers.step()) {
        snapshot.tiers.push_back({tiers.text(0), tiers.text(1)});
    }
    SqliteStatement variants = m_db.prepare(
        "SELECT first_value, second_value, price, stock FROM variants "
        "WHERE snapshot_id = ? ORDER BY position");
    variants.bind(1, id);
    while (variants.step()) {
        snapshot.variants.push_back(
            {variants.text(0), variants.text(1), variants.text(2), variants.text(3)});
    }
    SqliteStatement pictures =
        m_db.prepare("SELECT address FROM pictures WHERE snapshot_id = ? ORDER BY position");
    pictures.bind(1, id);
    while (pictures.step()) {
        snapshot.pictures.push_back(pictures.text(0));
    }
    return snapshot;
}

// sqlTail becomes part of the SQL, so it must be fixed text with a single ? for the offer id,
// which is bound as a value.
std::vector<OfferSnapshot> Catalogue::snapshots(std::string_view sqlTail,
                                                std::string_view offerId) {
    std::lock_guard lock(m_mutex);
    SqliteStatement row = m_db.prepare(std::string(kSnapshotColumns) + std::string(sqlTail));
    row.bind(1, offerId);
    std::vector<OfferSnapshot> found;
    while (row.step()) {
        found.push_back(readSnapshot(row.integer(0), row));
    }
    return found;
}

std::optional<OfferSnapshot> Catalogue::latest(std::string_view offerId, bool seen) {
    // With id 5 still on offer and id 6 marked gone, seen gives 5; without it the answer is 6.
    std::vector<OfferSnapshot> found =
        snapshots(seen ? "WHERE offer_id = ? AND gone = 0 ORDER BY id DESC LIMIT 1"
                       : "WHERE offer_id = ? ORDER BY id DESC LIMIT 1",
                  offerId);
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

std::vector<OfferSnapshot> Catalogue::history(std::string_view offerId) {
    return snapshots("WHERE offer_id = ? ORDER BY id", offerId);
}

// All or nothing: a failure at the third id also brings back the first two. An empty list gives 0.
Result<std::size_t> Catalogue::forget(const std::vector<std::string>& offerIds) {
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.began()) {
        return failure("货源目录写不进去");
    }
    std::size_t removed = 0;
    for (const std::string& offerId : offerIds) {
        SqliteStatement remove = m_db.prepare("DELETE FROM offers WHERE offer_id = ?");
        if (!remove.bind(1, offerId).run()) {
            return failure("货源目录写不进去");
        }
        // SQLite's count leaves out rows deleted by a cascade, so this counts offers: one with 5
        // snapshots adds 1, an unknown or repeated id adds 0.
        removed += static_cast<std::size_t>(m_db.changes());
    }
    if (!transaction.commit()) {
        return failure("货源目录写不进去");
    }
    return removed;
}

}  // namespace quobix
