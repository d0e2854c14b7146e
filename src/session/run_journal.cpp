#include "session/run_journal.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"

namespace fs = std::filesystem;

namespace quobix {
namespace {

constexpr std::string_view kFirstLinePrefix = "quobix run journal 1 kind ";

std::string firstLine(PackageKind kind) {
    return std::string(kFirstLinePrefix) + (kind == PackageKind::Alibaba ? "4" : "5") + "\n";
}

std::optional<PackageKind> kindOfFirstLine(std::string_view line) {
    for (const PackageKind kind : {PackageKind::Taobao, PackageKind::Alibaba}) {
        if (std::string(line) + "\n" == firstLine(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
}

// std::nullopt for a text that no escaping wrote (a lone "\" or an unknown escape).
std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::optional<JournalEntry> entryOf(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        return std::nullopt;
    }
    auto offerId = unescaped(line.substr(0, tab));
    auto row = unescaped(line.substr(tab + 1));
    if (!offerId || !row) {
        return std::nullopt;
    }
    return JournalEntry{std::move(*offerId), std::move(*row)};
}

// The bytes of the journal's whole lines: what follows the last LF was cut short.
std::size_t wholeLinesLength(std::string_view bytes) {
    const std::size_t lastLineEnd = bytes.rfind('\n');
    return lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1;
}

}  // namespace

fs::path runJournalPath(const fs::path& package) {
    fs::path journal = package;
    journal += std::string(kRunJournalSuffix);
    return journal;
}

fs::path packageOfRunJournal(const fs::path& journal) {
    const std::string name = journal.filename().string();
    if (name.size() <= kRunJournalSuffix.size() || !name.ends_with(kRunJournalSuffix)) {
        return {};
    }
    return journal.parent_path() / name.substr(0, name.size() - kRunJournalSuffix.size());
}

Result<RunJournalContents> readRunJournal(const fs::path& file) {
    const Result<std::string> bytes = readFileContents(file);
    if (!bytes) {
        return bytes.failure();
    }
    std::string_view text(*bytes);
    const std::size_t firstEnd = text.find('\n');
    const auto kind = firstEnd == std::string_view::npos
                          ? std::nullopt
                          : kindOfFirstLine(text.substr(0, firstEnd));
    if (!kind) {
        return Failure{FailureKind::Invalid, file.string() + " is not a journal"};
    }
    RunJournalContents contents;
    contents.kind = *kind;
    text.remove_prefix(firstEnd + 1);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            ++contents.droppedLines;  // cut short by the crash
            break;
        }
        if (auto entry = entryOf(text.substr(0, end))) {
            contents.entries.push_back(std::move(*entry));
        } else {
            ++contents.droppedLines;
        }
        text.remove_prefix(end + 1);
    }
    return contents;
}

namespace {

Status removeFile(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    if (ec) {
        return Failure{FailureKind::Unwritable,
                       "cannot delete the journal " + file.string() + ": " + ec.message()};
    }
    return Done{};
}

}  // namespace

Status discardRunJournal(const fs::path& file) {
    if (const Result<RunJournalContents> read = readRunJournal(file); !read) {
        return read.failure();
    }
    return removeFile(file);
}

std::vector<fs::path> runJournalsIn(const fs::path& folder) {
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code entryError;
        if (packageOfRunJournal(entry.path()).empty() || !entry.is_regular_file(entryError)) {
            continue;
        }
        found.emplace_back(entry.last_write_time(entryError), entry.path());
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> journals;
    journals.reserve(found.size());
    for (auto& [time, path] : found) {
        journals.push_back(std::move(path));
    }
    return journals;
}

RunJournal::RunJournal(fs::path file) : m_file(std::move(file)) {}

RunJournal::~RunJournal() {
    close();
}

Result<std::unique_ptr<RunJournal>> RunJournal::create(const fs::path& file, PackageKind kind) {
    // Whole or not at all: a journal is never found without its first line.
    if (const Status written = replaceFileContents(file, firstLine(kind)); !written) {
        return written.failure();
    }
    std::unique_ptr<RunJournal> journal(new RunJournal(file));
    if (const Status opened = journal->open(); !opened) {
        return opened.failure();
    }
    return journal;
}

Result<std::unique_ptr<RunJournal>> RunJournal::reopen(const fs::path& file) {
    const Result<std::string> bytes = readFileContents(file);
    if (!bytes || !readRunJournal(file)) {
        return Failure{bytes ? FailureKind::Invalid : bytes.failure().kind,
                       "cannot read the journal " + file.string()};
    }
    const std::size_t whole = wholeLinesLength(*bytes);
    if (whole < bytes->size()) {
        std::error_code ec;
        fs::resize_file(file, whole, ec);
        if (ec) {
            return Failure{FailureKind::Unwritable,
                           "cannot repair the journal " + file.string() + ": " + ec.message()};
        }
    }
    std::unique_ptr<RunJournal> journal(new RunJournal(file));
    if (const Status opened = journal->open(); !opened) {
        return opened.failure();
    }
    return journal;
}

Status RunJournal::open() {
    m_out.open(m_file, std::ios::binary | std::ios::app);
    if (!m_out) {
        return Failure{FailureKind::Unwritable, "cannot open the journal " + m_file.string()};
    }
    return Done{};
}

Status RunJournal::append(std::string_view offerId, std::string_view row) {
    std::string line;
    line.reserve(offerId.size() + row.size() + 16);
    appendEscaped(line, offerId);
    line += '\t';
    appendEscaped(line, row);
    line += '\n';
    std::lock_guard lock(m_mutex);
    const auto notWritten = [this] {
        return Failure{FailureKind::Unwritable, "cannot write the journal " + m_file.string()};
    };
    if (m_failed || !m_out.is_open()) {
        return notWritten();
    }
    // One write per entry, handed to the system at once: a killed program loses at most the
    // entry it was writing, and that one only as a line cut short.
    m_out.write(line.data(), static_cast<std::streamsize>(line.size()));
    m_out.flush();
    if (!m_out) {
        m_failed = true;
        return notWritten();
    }
    return Done{};
}

void RunJournal::close() {
    std::lock_guard lock(m_mutex);
    if (m_out.is_open()) {
        m_out.close();
    }
}

void RunJournal::remove() {
    close();
    std::error_code ec;
    fs::remove(m_file, ec);
}

}  // namespace quobix
