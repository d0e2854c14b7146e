#include "package/package_offers.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "package/package_columns.h"
#include "package/package_file.h"

namespace quobix {
namespace {

// The header lines before the first row: the version, the keys, the titles.
constexpr std::size_t kHeaderLines = 3;

std::size_t numIdColumn() {
    const auto columns = taobaoColumns();
    const auto found = std::ranges::find(columns, std::string_view("num_id"), &PackageColumn::key);
    return static_cast<std::size_t>(found - columns.begin());
}

// Reads CSV records: fields separated by ",", records by a line end outside double quotes, a
// doubled quote inside them standing for one. GBK needs no decoding for this: none of its
// second bytes is a quote, a comma or a line end.
class CsvRecords {
public:
    explicit CsvRecords(std::string_view bytes) : m_bytes(bytes) {}

    bool next(std::vector<std::string>& fields) {
        fields.clear();
        if (m_at >= m_bytes.size()) {
            return false;
        }
        std::string field;
        bool quoted = false;
        while (m_at < m_bytes.size()) {
            const char c = m_bytes[m_at++];
            if (quoted) {
                if (c != '"') {
                    field += c;
                } else if (m_at < m_bytes.size() && m_bytes[m_at] == '"') {
                    field += '"';
                    ++m_at;
                } else {
                    quoted = false;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                fields.push_back(std::move(field));
                field.clear();
            } else if (c == '\n') {
                break;
            } else if (c != '\r') {
                field += c;
            }
        }
        fields.push_back(std::move(field));
        return true;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

std::unordered_set<std::string> packageOfferIds(std::string_view bytes) {
    std::unordered_set<std::string> ids;
    if (packageKindOfBytes(bytes) != PackageKind::Taobao) {
        return ids;
    }
    const std::size_t column = numIdColumn();
    CsvRecords records(bytes);
    std::vector<std::string> fields;
    for (std::size_t line = 0; records.next(fields); ++line) {
        if (line >= kHeaderLines && column < fields.size() && !fields[column].empty()) {
            ids.insert(fields[column]);
        }
    }
    return ids;
}

}  // namespace quobix
