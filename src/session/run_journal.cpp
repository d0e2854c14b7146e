#include "session/run_journal.h"

#include "base/path_text.h"
#include "base/regular_file.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace quobix {
namespace {

// The reader accepts this exact line alone, so a change of the layout needs a new text here, or
// older files would be parsed by the wrong rules.
constexpr std::string_view kFirstLine = "quobix run journal 2";
// The first line of the journals of earlier versions, which recorded only the package kind.
constexpr std::string_view kOldFirstLinePrefix = "quobix run journal 1";

// The backslash is escaped along with the separators; otherwise a text holding "\" and "n" as two
// characters would read back as a LF. UTF-8 text passes through whole, since the bytes of its
// multibyte characters are never one of these four.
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
    // Each escape shrinks from two characters to one, so the result never outgrows the input and
    // one reservation is enough.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash, and the loop's own step then passes it. In
        // the four characters `a\\n` the second backslash is used up here, so the "n" after it is
        // plain and the result is `a\n`, three characters with no LF.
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

// Used for the choices as well as the items; for a choice, `offerId` holds its name and `row` its
// text. The line is split at its first TAB, and either side may be empty.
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

// The start of the line that records a package writing: no offer id is empty.
constexpr std::string_view kPackageWritingStart = "\tpackage\t";

std::optional<std::size_t> countOf(std::string_view text) {
    if (text.empty() || text.size() > 18 ||
        !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoull(std::string(text)));
}

std::optional<PackageWriting> packageWritingOf(std::string_view line) {
    line.remove_prefix(kPackageWritingStart.size());
    std::vector<std::string_view> fields;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t')) {
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(line);
    if (fields.size() != 3 || fields[1].size() != 32) {
        return std::nullopt;
    }
    const std::optional<std::size_t> earlier = countOf(fields[0]);
    const std::optional<std::size_t> rows = countOf(fields[2]);
    if (!earlier || !rows) {
        return std::nullopt;
    }
    return PackageWriting{*earlier, std::string(fields[1]), *rows};
}

// The bytes of the journal's whole lines: what follows the last LF was cut short.
std::size_t wholeLinesLength(std::string_view bytes) {
    // For "ab\ncd" the last LF is at 2, so 3 bytes are whole; without a LF none are.
    const std::size_t lastLineEnd = bytes.rfind('\n');
    return lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1;
}

}  // namespace

fs::path runJournalPath(const fs::path& package) {
    fs::path journal = package;
    // Appended to the whole name, so the package keeps its own extension: "p.csv" becomes
    // "p.csv.journal".
    journal += std::string(kRunJournalSuffix);
    return journal;
}

fs::path packageOfRunJournal(const fs::path& journal) {
    const std::string name = utf8Of(journal.filename());
    if (name.size() <= kRunJournalSuffix.size() || !name.ends_with(kRunJournalSuffix)) {
        return {};
    }
    return journal.parent_path() /
           pathOfUtf8(name.substr(0, name.size() - kRunJournalSuffix.size()));
}

namespace {

// The lines of a journal's text: each without its LF, and without the CR that a conversion
// to CR LF put before it (a CR the program wrote is always escaped).
class JournalLines {
public:
    // Only a view is held, so the text must outlive this object and the lines it hands out.
    explicit JournalLines(std::string_view text) : m_text(text) {}

    // The next whole line; std::nullopt at the end. A last line without its LF is left in
    // rest().
    std::optional<std::string_view> next() {
        const std::size_t end = m_text.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view line = m_text.substr(0, end);
        m_text.remove_prefix(end + 1);
        ++m_number;
        // This also turns the separator line of a converted file, a lone CR, back into the empty
        // line that ends the choices.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        return line;
    }
    std::string_view rest() const { return m_text; }
    std::size_t number() const { return m_number; }

private:
    std::string_view m_text;
    std::size_t m_number = 0;
};

Failure unusable(const fs::path& file, const std::string& why,
                 FailureKind kind = FailureKind::Invalid) {
    return Failure{kind, "无法使用续传记录 " + utf8Of(file) + "：" + why};
}

Result<RunJournalContents> parseRunJournal(std::string_view bytes, const fs::path& file) {
    if (bytes.empty()) {
        return unusable(file, "它是空的");
    }
    JournalLines lines(bytes);
    const std::optional<std::string_view> first = lines.next();
    if (!first || *first != kFirstLine) {
        if (bytes.starts_with(kOldFirstLinePrefix)) {
            return unusable(
                file,
                "它是程序的早期版本写的，没有记下这次生成的选项（调整价格、向导和描述选项），"
                "其中的宝贝无法按同样方式生成；删除它即可重新下载这些宝贝");
        }
        return unusable(file, "它不是续传记录");
    }
    std::map<std::string, std::string, std::less<>> texts;
    for (;;) {
        const std::optional<std::string_view> line = lines.next();
        if (!line) {
            return unusable(file, "其中的生成选项不完整");
        }
        if (line->empty()) {
            break;
        }
        std::optional<JournalEntry> choice = entryOf(*line);
        if (!choice) {
            return unusable(file, "第 " + std::to_string(lines.number()) + " 行不是生成选项");
        }
        texts[choice->offerId] = std::move(choice->row);
    }
    Result<RunChoices> choices = runChoicesOfTexts([&texts](std::string_view name) {
        const auto found = texts.find(name);
        return found == texts.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
    if (!choices) {
        return unusable(file, choices.failure().message);
    }
    RunJournalContents contents;
    contents.choices = std::move(choices).value();
    while (const std::optional<std::string_view> line = lines.next()) {
        if (line->starts_with(kPackageWritingStart)) {
            contents.packageWriting = packageWritingOf(*line);
            if (!contents.packageWriting) {
                return unusable(
                    file, "第 " + std::to_string(lines.number()) + " 行不是程序写下的数据包记录");
            }
            continue;
        }
        std::optional<JournalEntry> entry = entryOf(*line);
        if (!entry) {
            return unusable(file,
                            "第 " + std::to_string(lines.number()) + " 行不是程序写下的已完成宝贝");
        }
        if (contents.entries.size() == kMaxRunItems) {
            return unusable(
                file, "它记有超过 " + std::to_string(kMaxRunItems) + " 个宝贝，超过一次生成的上限",
                FailureKind::OverLimit);
        }
        contents.entries.push_back(std::move(*entry));
    }
    contents.lastLineCutShort = !lines.rest().empty();
    return contents;
}

std::string journalHead(const RunChoices& choices) {
    std::string head(kFirstLine);
    head += '\n';
    for (const auto& [name, text] : runChoiceTexts(choices)) {
        appendEscaped(head, name);
        head += '\t';
        appendEscaped(head, text);
        head += '\n';
    }
    // A choice line holds at least its TAB, so this empty line cannot be mistaken for one.
    head += '\n';
    return head;
}

// What reading the journal at `file` failed with, worded as the journal's own failure.
Failure readFailure(const fs::path& file, const Failure& failure) {
    if (failure.kind == FailureKind::Missing) {
        return failure;
    }
    if (failure.kind == FailureKind::TooLarge) {
        return unusable(file,
                        "它大于 " + std::to_string(kMaxRunJournalBytes >> 20) +
                            " MiB，不是一次生成（最多 " + std::to_string(kMaxRunItems) +
                            " 个宝贝）能写出的续传记录",
                        FailureKind::TooLarge);
    }
    const std::string prefix = "无法读取 " + utf8Of(file) + "：";
    const std::string why = failure.message.starts_with(prefix)
                                ? failure.message.substr(prefix.size())
                                : failure.message;
    return unusable(file, why, failure.kind);
}

}  // namespace

Result<RunJournalContents> readRunJournal(const fs::path& file) {
    const Result<std::string> bytes = readRegularFile(file, kMaxRunJournalBytes);
    if (!bytes) {
        return readFailure(file, bytes.failure());
    }
    return parseRunJournal(*bytes, file);
}

bool runJournalInUse(const fs::path& file) {
    return lockedByAnotherProcess(file);
}

namespace {

Status removeFile(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    if (ec) {
        return Failure{FailureKind::Unwritable,
                       "无法删除续传记录 " + utf8Of(file) + "：" + ec.message()};
    }
    return Done{};
}

}  // namespace

Status discardRunJournal(const fs::path& file) {
    if (const Result<RunJournalContents> read = readRunJournal(file); !read) {
        return read.failure();
    }
    if (runJournalInUse(file)) {
        return Failure{FailureKind::Unwritable,
                       "无法删除续传记录 " + utf8Of(file) + "：有生成正在写它"};
    }
    return removeFile(file);
}

std::vector<fs::path> runJournalsIn(const fs::path& folder) {
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    // An error in opening the folder or stepping through it ends the walk, and the journals found
    // up to then are still returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        // Kept apart from `ec`, so that one unreadable entry does not end the walk.
        std::error_code entryError;
        if (packageOfRunJournal(entry.path()).empty() || !entry.is_regular_file(entryError)) {
            continue;
        }
        // The time is read once, before the sort, so a journal written meanwhile cannot upset the
        // comparisons.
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

// The path is read before `file` is moved from because m_file is declared before m_out; swapping
// the two members would break this.
RunJournal::RunJournal(LockedFile file) : m_file(file.path()), m_out(std::move(file)) {}

// Closes without deleting, so a journal dropped without remove() can still be resumed.
RunJournal::~RunJournal() {
    close();
}

Result<std::unique_ptr<RunJournal>> RunJournal::create(const fs::path& file,
                                                       const RunChoices& choices) {
    // Whole and locked or not at all: no one ever finds the journal without its choices.
    Result<std::optional<LockedFile>> created = LockedFile::createNew(file, journalHead(choices));
    if (!created) {
        return created.failure();
    }
    // No failure but no file either: something is at that path already, told to the caller by a
    // null pointer.
    if (!*created) {
        return std::unique_ptr<RunJournal>();
    }
    return std::unique_ptr<RunJournal>(new RunJournal(std::move(**created)));
}

Result<std::unique_ptr<RunJournal>> RunJournal::reopen(const fs::path& file,
                                                       RunJournalContents& contents) {
    Result<std::optional<LockedFile>> opened = LockedFile::openExisting(file);
    if (!opened) {
        return readFailure(file, opened.failure());
    }
    if (!*opened) {
        return std::unique_ptr<RunJournal>();
    }
    LockedFile& locked = **opened;
    const Result<std::string> bytes = locked.readAll(kMaxRunJournalBytes);
    if (!bytes) {
        return readFailure(file, bytes.failure());
    }
    Result<RunJournalContents> read = parseRunJournal(*bytes, file);
    if (!read) {
        return read.failure();
    }
    const std::size_t whole = wholeLinesLength(*bytes);
    if (whole < bytes->size()) {
        if (const Status cut = locked.truncate(whole); !cut) {
            return Failure{FailureKind::Unwritable,
                           "无法修复续传记录 " + utf8Of(file) + "：" + cut.failure().message};
        }
    }
    contents = std::move(read).value();
    return std::unique_ptr<RunJournal>(new RunJournal(std::move(locked)));
}

Result<JournalPlace> RunJournal::append(std::string_view offerId, std::string_view row) {
    std::string line;
    line.reserve(offerId.size() + row.size() + 16);
    appendEscaped(line, offerId);
    line += '\t';
    appendEscaped(line, row);
    line += '\n';
    const Result<std::uintmax_t> offset = appendLine(line);
    if (!offset) {
        return offset.failure();
    }
    return JournalPlace{*offset, line.size() - 1};
}

Result<JournalEntry> RunJournal::entryAt(const JournalPlace& place) const {
    std::lock_guard lock(m_mutex);
    const Result<std::string> line = m_out.readAt(place.offset, place.length);
    if (!line) {
        return line.failure();
    }
    std::optional<JournalEntry> entry = entryOf(*line);
    if (!entry) {
        return Failure{FailureKind::Invalid, utf8Of(m_file) + " 中的续传记录被改动了"};
    }
    return std::move(*entry);
}

Status RunJournal::recordPackageWriting(const PackageWriting& writing) {
    const Result<std::uintmax_t> written =
        appendLine(std::string(kPackageWritingStart) + std::to_string(writing.earlierBytes) + '\t' +
                   writing.earlierMd5 + '\t' + std::to_string(writing.rows) + '\n');
    if (!written) {
        return written.failure();
    }
    return Done{};
}

Result<std::uintmax_t> RunJournal::appendLine(const std::string& line) {
    std::lock_guard lock(m_mutex);
    const auto notWritten = [this] {
        return Failure{FailureKind::Unwritable, "无法写入续传记录 " + utf8Of(m_file)};
    };
    if (m_failed || !m_out.isOpen()) {
        return notWritten();
    }
    // One write per entry, handed to the system at once: a killed program loses at most the
    // entry it was writing, and that one only as a line cut short.
    const Result<std::uintmax_t> offset = m_out.append(line);
    if (!offset) {
        m_failed = true;
        return notWritten();
    }
    return *offset;
}

// Waits for an append() in progress; later ones get Unwritable. The destructor calls this again
// after an explicit close() or remove().
void RunJournal::close() {
    std::lock_guard lock(m_mutex);
    m_out.close();
}

void RunJournal::remove() {
    std::lock_guard lock(m_mutex);
    // Deleted while still locked: no other run can take the file in between.
    if (m_out.isOpen()) {
        std::error_code ec;
        fs::remove(m_file, ec);
    }
    m_out.close();
}

}  // namespace quobix
