/*
 * Exercises the user options in memory and on their way to and from a settings file. Setters
 * change the values in memory, load() replaces them from the file, save() writes them key by key
 * and returns the message to show, and snapshot() gives the values that are compared. The package
 * kind is held twice: the selection follows its setter at once, while the kind in force changes
 * with load() or a completed save(). Tests that need a file make their own temporary folder, so no
 * settings pass from one to another.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include "shell/settings_file.h"
#include "support/temp_folder.h"

namespace quobix {
namespace {

using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// A settings file holding `body` (UTF-8 here, GBK on disk like the real file).
SettingsFile settingsWith(const TempFolder& dir, const std::vector<SettingsEntry>& entries) {
    SettingsFile file(dir / "options.ini");
    // An empty list writes nothing, so the caller gets a settings object whose file has not been
    // filled.
    if (!entries.empty()) {
        EXPECT_TRUE(file.write(entries));
    }
    return file;
}

TEST(Options, MissingFileGivesTheDefaults) {
    TempFolder dir;
    Options options;
    // Set to something other than the expected result, so that Remove below can only come from
    // load().
    options.setHyperlinkMode(HyperlinkMode::Keep);
    options.load(SettingsFile(dir / "options.ini"));
    const OptionsSnapshot s = options.snapshot();
    EXPECT_FALSE(s.downloadDescriptionPictures);
    EXPECT_FALSE(s.makeMobileDescription);
    EXPECT_FALSE(s.customToStandard);
    EXPECT_EQ(s.hyperlinkMode, HyperlinkMode::Remove);  // an empty qcl selects mode 2
    EXPECT_EQ(s.replacementLink, "");
    EXPECT_EQ(s.attributeMappings, "");
    EXPECT_EQ(s.packageKindSelection, PackageKind::Taobao);
    EXPECT_EQ(s.packageKind, PackageKind::Taobao);
    EXPECT_FALSE(s.loginWindowOnce);
}

TEST(Options, PostingFormTemplate) {
    TempFolder dir;
    Options options;
    options.load(SettingsFile(dir / "options.ini"));
    // No login ships with the program: form fields only, an empty token.
    const std::string fallback = options.snapshot().postingFormTemplate;
    EXPECT_TRUE(fallback.starts_with("_csrf_token=&previewMode=")) << fallback;
    EXPECT_NE(fallback.find("&secondCategoryId={cate}&catType=0"), std::string::npos);
    EXPECT_EQ(fallback.find("\r\n"), std::string::npos);

    // The markers become line breaks; saving the options tab leaves the key alone.
    SettingsFile file = settingsWith(
        dir, {{kSectionPostingForm, kKeyPostingFormTemplate, R"(a=1; b=2\r\n\r\nx={cate})"}});
    // The raw string puts a backslash and a letter into the file, not real line breaks; load()
    // turns them into CR LF. The value also has to survive with its own equals signs and
    // semicolon.
    options.load(file);
    EXPECT_EQ(options.snapshot().postingFormTemplate, "a=1; b=2\r\n\r\nx={cate}");
    options.save(file);
    EXPECT_EQ(file.read(kSectionPostingForm, kKeyPostingFormTemplate),
              R"(a=1; b=2\r\n\r\nx={cate})");
}

TEST(Options, SaveThenLoadRoundTrip) {
    TempFolder dir;
    // The options subfolder is not made here, so saving has to create it.
    SettingsFile file(dir / "options" / "options.ini");
    Options options;
    options.setDownloadDescriptionPictures(true);
    options.setMakeMobileDescription(true);
    options.setCustomToStandard(true);
    options.setHyperlinkMode(HyperlinkMode::Replace);
    options.setReplacementLink("http://shop.example/");
    // "###" typed into the box comes back as a line break.
    options.setAttributeMappings("材质==面料\r\n颜色###色彩\r\n");
    options.setPackageKindSelection(PackageKind::Alibaba);
    options.setLoginWindowOnce(true);

    const UserMessage message = options.save(file);
    EXPECT_EQ(message.text, "已经保存！");
    EXPECT_EQ(message.title, "提示");
    EXPECT_FALSE(message.isError);
    EXPECT_EQ(options.packageKind(), PackageKind::Alibaba);

    // The bytes are compared directly because a round trip alone would not show the encoding: the
    // tick text 真 must be D5 E6, its GBK form, and the line break after the first mapping must be
    // ###.
    const std::string bytes = readBytes(file.path());
    EXPECT_NE(bytes.find("download=\xD5\xE6"), std::string::npos);
    EXPECT_NE(bytes.find("qcl=3"), std::string::npos);
    EXPECT_NE(bytes.find("pp=\xB2\xC4\xD6\xCA==\xC3\xE6\xC1\xCF###"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("type=4"), std::string::npos);

    // A fresh object, so the values below come from the file and not from what the setters left in
    // memory.
    Options loaded;
    loaded.load(file);
    const OptionsSnapshot s = loaded.snapshot();
    EXPECT_TRUE(s.downloadDescriptionPictures);
    EXPECT_TRUE(s.makeMobileDescription);
    EXPECT_TRUE(s.customToStandard);
    EXPECT_EQ(s.hyperlinkMode, HyperlinkMode::Replace);
    EXPECT_EQ(s.replacementLink, "http://shop.example/");
    EXPECT_EQ(s.attributeMappings, "材质==面料\r\n颜色\r\n色彩\r\n");
    EXPECT_EQ(s.packageKindSelection, PackageKind::Alibaba);
    EXPECT_EQ(s.packageKind, PackageKind::Alibaba);
    EXPECT_FALSE(s.loginWindowOnce);  // never stored
}

TEST(Options, OnlyTheTrueTextTicksABox) {
    // The comparison is exact: neither 1 nor true ticks a box, and 真真 does not pass for starting
    // with the right character. The same text goes to three keys because each feeds its own
    // option.
    for (const char* value : {"真", "假", "1", "true", " ", "真真"}) {
        TempFolder dir;
        Options options;
        options.load(settingsWith(
            dir,
            {{"DL_PIC", "download", value}, {"DL_PIC", "zdsj", value}, {"DL_PIC", "zdyz", value}}));
        const bool expected = std::string(value) == "真";
        EXPECT_EQ(options.snapshot().downloadDescriptionPictures, expected) << value;
        EXPECT_EQ(options.snapshot().makeMobileDescription, expected) << value;
        EXPECT_EQ(options.snapshot().customToStandard, expected) << value;
    }
}

TEST(Options, HyperlinkModeFromQcl) {
    struct Case {
        const char* qcl;
        HyperlinkMode before;
        HyperlinkMode expected;
    };
    // In the first four rows the mode before differs from the expected one, which proves that
    // load() changed it. For 4 and abc the two are equal and are not the Remove that an empty
    // value gives, which proves that load() left the mode alone.
    const Case cases[] = {
        {"", HyperlinkMode::Keep, HyperlinkMode::Remove},
        {"2", HyperlinkMode::Keep, HyperlinkMode::Remove},
        {"1", HyperlinkMode::Remove, HyperlinkMode::Keep},
        {"3", HyperlinkMode::Remove, HyperlinkMode::Replace},
        // An unrecognised value changes none of the three.
        {"4", HyperlinkMode::Keep, HyperlinkMode::Keep},
        {"abc", HyperlinkMode::Replace, HyperlinkMode::Replace},
        {"02", HyperlinkMode::Remove, HyperlinkMode::Remove},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        Options options;
        options.setHyperlinkMode(c.before);
        options.load(settingsWith(dir, {{"DL_PIC", "qcl", c.qcl}}));
        EXPECT_EQ(options.snapshot().hyperlinkMode, c.expected) << "qcl=" << c.qcl;
    }
}

TEST(Options, PackageKindFromType) {
    constexpr PackageKind kAli = PackageKind::Alibaba;
    constexpr PackageKind kTao = PackageKind::Taobao;
    // The type is matched as a whole text, so 44 does not count as 4, and whatever is not 4 ends
    // as Taobao. Loading sets the selection and the kind in force together.
    const std::pair<const char*, PackageKind> cases[] = {{"4", kAli}, {"5", kTao},  {"", kTao},
                                                         {"3", kTao}, {"44", kTao}, {"淘宝", kTao}};
    for (const auto& [type, kind] : cases) {
        TempFolder dir;
        Options options;
        options.load(settingsWith(dir, {{"SAVE", "type", type}}));
        EXPECT_EQ(options.snapshot().packageKindSelection, kind) << "type=" << type;
        EXPECT_EQ(options.packageKind(), kind) << "type=" << type;
    }
}

TEST(Options, ReplaceModeWithoutLinkStopsAfterQcl) {
    TempFolder dir;
    SettingsFile file = settingsWith(dir, {{"DL_PIC", "download", "假"},
                                           {"DL_PIC", "qcl", "2"},
                                           {"DL_PIC", "qcllr", "http://old.example/"},
                                           {"DL_PIC", "pp", "旧==旧"},
                                           {"SAVE", "type", "4"}});
    Options options;
    // Loading first makes Alibaba the kind in force. The setters below then move away from the
    // file's values, so each key read after the save tells whether it was written.
    options.load(file);
    options.setDownloadDescriptionPictures(true);
    options.setHyperlinkMode(HyperlinkMode::Replace);
    options.setReplacementLink("");
    options.setAttributeMappings("新==新");
    options.setPackageKindSelection(PackageKind::Taobao);

    const UserMessage message = options.save(file);
    EXPECT_EQ(message.text, "请填写待替换链接！");
    EXPECT_EQ(message.title, "信息：");

    // Keys are written one after another and nothing is rolled back. The three boxes and qcl
    // already hold new values when the empty link stops the save, while the link, the mappings and
    // the type keep their old ones. The file therefore ends with mode 3 beside the old link.
    EXPECT_EQ(file.read("DL_PIC", "download"), "真");
    EXPECT_EQ(file.read("DL_PIC", "zdsj"), "假");
    EXPECT_EQ(file.read("DL_PIC", "zdyz"), "假");
    EXPECT_EQ(file.read("DL_PIC", "qcl"), "3");
    EXPECT_EQ(file.read("DL_PIC", "qcllr"), "http://old.example/");
    EXPECT_EQ(file.read("DL_PIC", "pp"), "旧==旧");
    EXPECT_EQ(file.read("SAVE", "type"), "4");
    EXPECT_EQ(options.packageKind(), PackageKind::Alibaba);  // not set by a save that stopped early
}

TEST(Options, ReplacementLinkIsWrittenOnlyInReplaceMode) {
    for (HyperlinkMode mode : {HyperlinkMode::Keep, HyperlinkMode::Remove}) {
        TempFolder dir;
        SettingsFile file = settingsWith(dir, {{"DL_PIC", "qcllr", "http://old.example/"}});
        Options options;
        options.setHyperlinkMode(mode);
        // The new link stays in memory only: outside Replace mode the save succeeds but skips this
        // key, so the link stored earlier is still there when the user returns to that mode.
        options.setReplacementLink("http://new.example/");
        EXPECT_EQ(options.save(file).text, "已经保存！");
        EXPECT_EQ(file.read("DL_PIC", "qcllr"), "http://old.example/");
        EXPECT_EQ(file.read("DL_PIC", "qcl"), mode == HyperlinkMode::Keep ? "1" : "2");
    }
}

TEST(Options, PackageKindFollowsSaveNotTheRadioSelection) {
    TempFolder dir;
    SettingsFile file(dir / "options.ini");
    Options options;
    int notifications = 0;
    // The count rises to 1 when the selection changes and to 2 when the save puts that kind in
    // force. Selecting the same kind again leaves it at 2.
    options.addListener([&] { ++notifications; });

    options.setPackageKindSelection(PackageKind::Alibaba);
    EXPECT_EQ(options.snapshot().packageKindSelection, PackageKind::Alibaba);
    EXPECT_EQ(options.packageKind(), PackageKind::Taobao);
    EXPECT_EQ(notifications, 1);

    options.save(file);
    EXPECT_EQ(options.packageKind(), PackageKind::Alibaba);
    EXPECT_EQ(file.read("SAVE", "type"), "4");
    EXPECT_EQ(notifications, 2);

    options.setPackageKindSelection(PackageKind::Alibaba);  // no change, no notification
    EXPECT_EQ(notifications, 2);
}

TEST(Options, SaveReportsAFileThatCannotBeWritten) {
    TempFolder dir;
    // A folder with the file's name makes the write fail whatever rights the test runs with. The
    // message must then be an error that names the file.
    std::filesystem::create_directories(dir / "options.ini");  // a folder in the file's place
    SettingsFile file(dir / "options.ini");
    Options options;
    const UserMessage message = options.save(file);
    EXPECT_TRUE(message.isError);
    EXPECT_NE(message.text, "已经保存！");
    EXPECT_NE(message.text.find("options.ini"), std::string::npos);
}

TEST(Options, AddMappingAppendsDirectlyAfterTheText) {
    Options options;
    // An empty optional means that the mapping was accepted; a refusal would carry the message to
    // show. The accepted pair is joined with == and ended with CR LF, ready for the next one.
    EXPECT_EQ(options.addMapping("材质", "面料"), std::nullopt);
    EXPECT_EQ(options.snapshot().attributeMappings, "材质==面料\r\n");

    // A last line without a line break is continued.
    options.setAttributeMappings("颜色==色彩");
    EXPECT_EQ(options.addMapping("尺码", "尺寸"), std::nullopt);
    EXPECT_EQ(options.snapshot().attributeMappings, "颜色==色彩尺码==尺寸\r\n");
}

TEST(Options, AddMappingRefusesAnEmptyName) {
    Options options;
    options.setAttributeMappings("a==b\r\n");
    // One empty side is enough for a refusal, and the existing text must come through all three
    // attempts unchanged.
    for (auto [left, right] : {std::pair{"", "面料"}, {"材质", ""}, {"", ""}}) {
        const auto refusal = options.addMapping(left, right);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, "上下属性名不能为空");
        EXPECT_EQ(refusal->title, "提示");
    }
    EXPECT_EQ(options.snapshot().attributeMappings, "a==b\r\n");
}

TEST(Options, MappingLineBreaksAreHeldAsCrLf) {
    // A front end whose text box uses LF still gives the matching CR LF lines, and the file
    // gets one "###" per line break.
    TempFolder dir;
    SettingsFile file(dir / "options.ini");
    Options options;
    // The text mixes LF, a lone CR and CR LF. Each becomes one CR LF, with the last pair counted
    // as a single break, so the file gets exactly three ### marks.
    options.setAttributeMappings("a==b\nc==d\re==f\r\n");
    EXPECT_EQ(options.snapshot().attributeMappings, "a==b\r\nc==d\r\ne==f\r\n");
    options.save(file);
    EXPECT_EQ(file.read("DL_PIC", "pp"), "a==b###c==d###e==f###");
}

TEST(Options, LongRunSettingsRoundTripAndStayWithinTheirLimits) {
    TempFolder dir;
    SettingsFile file(dir / "options.ini");
    Options options;
    options.load(file);
    OptionsSnapshot s = options.snapshot();
    EXPECT_EQ(s.paceMilliseconds, 0);
    EXPECT_EQ(s.checkWaitSeconds, 0);
    // Unlike the tick boxes above, a missing value here means yes, so the file has to say 假 to
    // switch it off.
    EXPECT_TRUE(s.incompleteToPackage) << "packaged unless the file says otherwise";
    EXPECT_EQ(s.keepPagesFolder, "");

    options.setPaceMilliseconds(1500);
    options.setCheckWaitSeconds(90);
    options.setIncompleteToPackage(false);
    // The outer spaces are trimmed before the folder is stored.
    options.setKeepPagesFolder("  /tmp/问题页面 ");
    EXPECT_FALSE(options.save(file).isError);
    EXPECT_EQ(file.read("RUN", "pace"), "1500");
    EXPECT_EQ(file.read("RUN", "checkwait"), "90");
    EXPECT_EQ(file.read("RUN", "incomplete"), "假");
    EXPECT_EQ(file.read("RUN", "keeppages"), "/tmp/问题页面");
    Options loaded;
    loaded.load(file);
    s = loaded.snapshot();
    EXPECT_EQ(s.paceMilliseconds, 1500);
    EXPECT_EQ(s.checkWaitSeconds, 90);
    EXPECT_FALSE(s.incompleteToPackage);
    EXPECT_EQ(s.keepPagesFolder, "/tmp/问题页面");

    // What a hand-edited file or a front end may hand in.
    const struct {
        const char* pace;
        int expected;
    } paces[] = {{"abc", 0}, {"-5", 0}, {"99999999999", kMaxPaceMilliseconds}, {" 250 ", 250}};
    for (const auto& c : paces) {
        ASSERT_TRUE(file.write("RUN", "pace", c.pace));
        // The same object is loaded again and again. It holds 1500 before the first case, so the 0
        // for abc shows that an unusable pace resets the value, where an unknown qcl would keep
        // it.
        loaded.load(file);
        EXPECT_EQ(loaded.snapshot().paceMilliseconds, c.expected) << c.pace;
    }
    // The setter applies the limits by itself, without a file: -1 is raised to 0 and one above the
    // maximum is lowered to it.
    loaded.setCheckWaitSeconds(-1);
    EXPECT_EQ(loaded.snapshot().checkWaitSeconds, 0);
    loaded.setCheckWaitSeconds(kMaxCheckWaitSeconds + 1);
    EXPECT_EQ(loaded.snapshot().checkWaitSeconds, kMaxCheckWaitSeconds);
}

}  // namespace
}  // namespace quobix
