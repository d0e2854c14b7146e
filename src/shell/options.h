#pragma once
// The options of a Harvest run, as the options tab shows them. The model is the run's
// option store: changes act on the next item at once, saved or not; the settings file only
// carries them from one program start to the next. Workers read a snapshot; the GUI binds
// its controls to the setters and refreshes from the change notification.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/listener_list.h"
#include "shell/package_kind.h"
#include "shell/user_message.h"

namespace quobix {

class SettingsFile;
class SettingsValues;

// Settings file sections and keys.
inline constexpr const char* kSectionPictures = "DL_PIC";
inline constexpr const char* kSectionSave = "SAVE";
inline constexpr const char* kKeyDownload = "download";
inline constexpr const char* kKeyMobileDescription = "zdsj";
inline constexpr const char* kKeyCustomToStandard = "zdyz";
inline constexpr const char* kKeyHyperlinkMode = "qcl";
inline constexpr const char* kKeyReplacementLink = "qcllr";
inline constexpr const char* kKeyAttributeMappings = "pp";
inline constexpr const char* kKeyPackageKind = "type";
// The 1688 posting form's request (商机助理 kind), a section of its own: not on the options
// tab, edited in the file by a seller who supplies a login of their own.
inline constexpr const char* kSectionPostingForm = "posting_form";
inline constexpr const char* kKeyPostingFormTemplate = "template";

// The posting form's request body for a category: "{cate}" stands for the 1688 category id.
// A template may open with cookie text ending in an empty line ("\r\n\r\n"); the default
// has none and an empty token, because no login ships with the program.
inline constexpr const char* kDefaultPostingFormTemplate =
    "_csrf_token=&previewMode=&site=&tradeType=1&operator=new&offerDraftId=&fromWhere=normal"
    "&adGroupId=&productId=&details=&subject=&unit=&price=0.0&picUrl=&isCategoryChanged=true"
    "&currentPage=chooseCategory&topCategoryId=&secondCategoryId={cate}&catType=0";
// A line break cannot stand in a settings value; the template writes each one as the two
// characters of this marker ("\r\n\r\n" for the empty line).
inline constexpr const char* kTemplateCrMarker = "\\r";
inline constexpr const char* kTemplateLfMarker = "\\n";

// The bound on the picture store in the options folder, in megabytes ("0": no store);
// missing or unreadable: the default. Edited in the file, not on the options tab.
inline constexpr const char* kKeyPictureStore = "picstore";
inline constexpr int kDefaultPictureStoreMegabytes = 2048;
inline constexpr int kMaxPictureStoreMegabytes = 1'048'576;

// Long runs: pacing, waiting out the marketplace's check, incomplete rows, kept pages.
inline constexpr const char* kSectionRun = "RUN";
inline constexpr const char* kKeyPace = "pace";              // milliseconds; 0 or missing: off
inline constexpr const char* kKeyCheckWait = "checkwait";    // seconds; 0 or missing: off
inline constexpr const char* kKeyIncomplete = "incomplete";  // "假": kept out of the package
inline constexpr const char* kKeyKeepPages = "keeppages";    // a folder; empty: none kept
// Where the package's picture folder will be on the PC that imports it; empty: where it is.
inline constexpr const char* kKeyPictureRoot = "picroot";
inline constexpr const char* kKeySkipCopied = "skipcopied";  // "真": copied offers left out
// The largest values the settings take; a larger one counts as these.
inline constexpr int kMaxPaceMilliseconds = 600'000;
inline constexpr int kMaxCheckWaitSeconds = 3'600;

// Boolean values in the settings file; only kSettingTrue reads as true.
inline constexpr const char* kSettingTrue = "真";
inline constexpr const char* kSettingFalse = "假";

// Line breaks of the Attribute mappings are stored as this marker.
inline constexpr const char* kMappingLineBreakMarker = "###";

// What happens to links in descriptions; the values are the stored qcl texts.
enum class HyperlinkMode {
    Keep = 1,     // "不处理描述中的超链接"
    Remove = 2,   // "自动去除描述中超链接"
    Replace = 3,  // "将描述中超链接替换为："
};

// Message texts of the options tab.
inline constexpr const char* kMessageReplacementLinkMissing = "请填写待替换链接！";
inline constexpr const char* kMessageSaved = "已经保存！";
inline constexpr const char* kMessageSavedTitle = "提示";
inline constexpr const char* kMessageMappingNamesEmpty = "上下属性名不能为空";
inline constexpr const char* kMessageMappingTitle = "提示";

struct OptionsSnapshot {
    bool downloadDescriptionPictures = false;  // "下载描述图片"
    bool makeMobileDescription = false;        // "自动生成手机详（…）"
    bool customToStandard = false;  // "自定义销售属性自动转标准属性（…）"
    HyperlinkMode hyperlinkMode = HyperlinkMode::Remove;
    std::string replacementLink;
    // One mapping per line, 1688 name + "==" + Taobao name, lines separated by CR LF.
    std::string attributeMappings;
    // The selected Package kind radio button. The run's default file name prefix follows it.
    PackageKind packageKindSelection = PackageKind::Taobao;
    // The Package kind the run uses: set at load and on every save only, never when the
    // radio selection changes.
    PackageKind packageKind = PackageKind::Taobao;
    // "登陆窗口只弹出一次，未关闭软件前不再弹出": not stored; starts false at every program start.
    bool loginWindowOnce = false;
    // The posting form template, its line breaks real ones; only load() sets it.
    std::string postingFormTemplate = kDefaultPostingFormTemplate;
    // The least time between two page requests to the marketplace, across all workers
    // ("请求间隔（毫秒）"); 0: as fast as the network allows.
    int paceMilliseconds = 0;
    // The first wait when an item meets the marketplace's check, in seconds ("遇到验证码拦截
    // 时等待（秒）"); 0: the desktop program pauses for the seller, the command line fails
    // the item.
    int checkWaitSeconds = 0;
    // Items lacking a price, main picture, stock or category go into the package
    // ("不完整的宝贝也生成数据包"); false: they stay in the list as failed.
    bool incompleteToPackage = true;
    // Where copies of the detail pages of incomplete, failed and checked items go ("保存问题
    // 详情页到文件夹"); empty: none are kept.
    std::string keepPagesFolder;
    // What the picture store may hold, in megabytes; 0: pictures are not kept (kKeyPictureStore).
    int pictureStoreMegabytes = kDefaultPictureStoreMegabytes;
    // The folder that the description pictures' "file:///" addresses name as the package's
    // picture folder, for a package imported on another PC; empty: the folder's own path.
    std::string pictureAddressRoot;
    // Offers the catalogue holds a copy of stay out of a run ("跳过已复制过的宝贝").
    bool skipCopied = false;

    friend bool operator==(const OptionsSnapshot&, const OptionsSnapshot&) = default;
};

class Options {
public:
    using Listener = std::function<void()>;

    Options() = default;
    // Options that start as `state`: the fixed choices of one run.
    explicit Options(OptionsSnapshot state) : m_state(std::move(state)) {}
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // A consistent copy of every option; safe from any thread.
    OptionsSnapshot snapshot() const;
    PackageKind packageKind() const;

    // Setters; each notifies the listeners when the value changes. Safe from any thread
    // (listeners run on the calling thread, after the lock is released).
    void setDownloadDescriptionPictures(bool on);
    void setMakeMobileDescription(bool on);
    void setCustomToStandard(bool on);
    void setHyperlinkMode(HyperlinkMode mode);
    void setReplacementLink(std::string text);
    void setAttributeMappings(const std::string& text);  // line breaks as CR LF
    void setPackageKindSelection(PackageKind kind);
    void setLoginWindowOnce(bool on);
    // Values outside 0 .. the maximum are brought within it.
    void setPaceMilliseconds(int milliseconds);
    void setCheckWaitSeconds(int seconds);
    void setIncompleteToPackage(bool on);
    void setKeepPagesFolder(std::string_view folder);
    void setPictureStoreMegabytes(int megabytes);  // within 0 .. kMaxPictureStoreMegabytes
    void setPictureAddressRoot(std::string_view folder);
    void setSkipCopied(bool on);

    // Load settings: sets every stored option from the file, in the fixed order. A qcl
    // value other than "", "1", "2", "3" leaves the Hyperlink mode as it was. A file that
    // is missing or unreadable reads like one without keys. The file is read once. The
    // posting form template is read too (the default when its key is missing); save() never
    // writes it.
    void load(const SettingsFile& file);
    void load(const SettingsValues& values);

    // Save settings ("保存配置"): writes the keys in the fixed order and returns the message
    // to show. In Replace mode with an empty Replacement link it writes the check boxes and
    // qcl = "3" only, and returns "请填写待替换链接！" (title "信息："); pp, type and the
    // Package kind are left as they were. Otherwise it writes every key, sets the Package
    // kind from the radio selection and returns "已经保存！" (title "提示"), or, when the
    // file could not be written, a message saying so (isError set).
    UserMessage save(SettingsFile& file);

    // Add mapping ("添加一个新属性匹配"): appends sourceName + "==" + taobaoName + CR LF
    // directly after the current text (so a text without a final line break has its last
    // line continued). Returns std::nullopt when added (the front end then empties both name
    // boxes), or the refusal "上下属性名不能为空" (title "提示") when either name is empty.
    std::optional<UserMessage> addMapping(std::string_view sourceName, std::string_view taobaoName);

    // Change notification for the front end. Returns an id for removeListener, which waits
    // for a call of that listener in progress on another thread; after it the listener is
    // never called again.
    int addListener(Listener listener);
    void removeListener(int id);

private:
    template <typename Change>
    void update(Change&& change);

    mutable std::mutex m_mutex;
    OptionsSnapshot m_state;
    ListenerList<> m_listeners;
};

}  // namespace quobix
