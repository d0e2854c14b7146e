#pragma once
// The end of a Harvest run: the rows finished so far become the package file, the Run log
// says so, the harvested rows leave the Item list and the Summary window opens. Also the
// program-wide values that live between runs (the Save-path box, the texts derived from it,
// the Address buffer, the login window's address).

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "harvest/harvest_run.h"
#include "harvest/item_record.h"
#include "harvest/login_address.h"
#include "harvest/run_events.h"
#include "package/package_paths.h"

namespace quobix {

class ItemList;
class RunLog;

// The Save-path box's text while no package file has been chosen; any other text is the
// package file path.
inline constexpr std::string_view kSavePathDefaultText =
    "点‘更改’可设置数据包保存位置，如不设置，默认保存在桌面！";

// Values that outlive a run. Safe from any thread.
class SessionState {
public:
    std::string savePath() const;
    void setSavePath(std::string text);
    // The box shows no package file: its default text, or nothing at all.
    bool savePathIsDefault() const;

    PackageTexts packageTexts() const;
    void setPackageTexts(PackageTexts texts);

    // Addresses separated by CR LF, kept for single-item address entry.
    std::string addressBuffer() const;
    void setAddressBuffer(std::string text);

    LoginAddress& loginAddress() { return m_loginAddress; }

private:
    mutable std::mutex m_mutex;
    std::string m_savePath{kSavePathDefaultText};
    PackageTexts m_packageTexts;
    std::string m_addressBuffer;
    LoginAddress m_loginAddress;
};

// The description's link handling over the whole body (keep, remove or replace links, then
// the hidden-link markers); the identity until descriptions are harvested.
using LinkHandling = std::function<std::string(std::string body)>;

struct FinishingContext {
    SessionState& session;
    ItemList& list;
    RunLog& log;
    RunEvents& events;
    PackageKind kind = PackageKind::Taobao;
    LinkHandling linkHandling;  // empty: the body as it is
};

struct FinishingResult {
    RunSummary summary;
    bool written = false;
    std::string packagePath;
    std::string error;  // why the file was not written, in plain words
};

// Package finishing, once per run: from the fifth worker to leave (normal end) or after a
// stop answered "是". When the file cannot be written the Run log says why and the harvested
// rows stay in the list, so the work is not lost with the file.
FinishingResult finishPackage(FinishRequest& request, const FinishingContext& context);

// The Run log line of a normal end, without time stamp and line end.
std::string writingFileMessage(int worker, std::size_t lastItem, std::size_t total,
                               std::size_t successes, std::size_t failures);

}  // namespace quobix
