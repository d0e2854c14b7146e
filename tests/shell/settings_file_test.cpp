/*
 * Exercises a settings file that is GBK on disk while callers pass and receive UTF-8, then the
 * hosts and the options folder that depend on it. Failures show at two levels: values() returns
 * the kind and reason, while read() and find() turn the same failure into an empty string or
 * nullopt. A caller that must tell a missing file from an unreadable one therefore needs values().
 * Writing changes the named keys and keeps the rest of the file. The tests work in temporary
 * folders and look at raw bytes where the form on disk matters.
 */
#include "shell/settings_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include <optional>

#include "base/path_text.h"
#include "shell/hosts.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace quobix {
namespace {

using test::readBytes;
using test::ScopedEnvironment;
using test::TempFolder;
using test::writeBytes;

TEST(SettingsFile, MissingFileReadsEmpty) {
    TempFolder dir;
    SettingsFile file(dir / "options" / "options.ini");
    // An empty string from read() can mean no file, no key or an empty value; find() answers
    // nullopt when there is no such key.
    EXPECT_EQ(file.read("DL_PIC", "download"), "");
    EXPECT_EQ(file.find("DL_PIC", "download"), std::nullopt);
}

TEST(SettingsFile, WritesGbkBytesAndReadsThemBackAsUtf8) {
    TempFolder dir;
    // The folder does not exist yet: the first save must not be lost for want of it.
    SettingsFile file(dir / "options" / "options.ini");
    ASSERT_TRUE(file.write("DL_PIC", "download", "真"));
    // The value itself contains "==", so only the first equals sign of a line may separate the key
    // from its value.
    ASSERT_TRUE(file.write("DL_PIC", "pp", "材质==面料"));

    const std::string bytes = readBytes(file.path());
    // GBK holds 真 in the two bytes D5 E6, where UTF-8 needs three, so the raw bytes show which
    // encoding was written.
    EXPECT_NE(bytes.find("download=\xD5\xE6"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("pp=\xB2\xC4\xD6\xCA==\xC3\xE6\xC1\xCF"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("真"), std::string::npos);  // no UTF-8 on disk

    EXPECT_EQ(file.read("DL_PIC", "download"), "真");
    EXPECT_EQ(file.read("dl_pic", "DOWNLOAD"), "真");  // names compare without case
    EXPECT_EQ(file.read("DL_PIC", "pp"), "材质==面料");
}

TEST(SettingsFile, WriteKeepsUnknownKeysSectionsAndComments) {
    TempFolder dir;
    const auto path = dir / "options.ini";
    writeBytes(path,
               "; kept comment\r\n\r\n"
               "[DL_PIC]\r\ndownload=\xBC\xD9\r\nfuture=\xD5\xE6\r\n"
               "[hosts]\r\ndetail=http://127.0.0.1:8123\r\n"
               "[someone_else]\r\nx=y\r\n");
    SettingsFile file(path);
    ASSERT_TRUE(file.write("DL_PIC", "download", "真"));
    // There is no SAVE section in the file yet, so this write has to add one without disturbing
    // the sections already there.
    ASSERT_TRUE(file.write("SAVE", "type", "4"));

    EXPECT_EQ(file.read("DL_PIC", "download"), "真");
    EXPECT_EQ(file.read("DL_PIC", "future"), "真");
    EXPECT_EQ(file.read("hosts", "detail"), "http://127.0.0.1:8123");
    EXPECT_EQ(file.read("someone_else", "x"), "y");
    EXPECT_EQ(file.read("SAVE", "type"), "4");
    const std::string bytes = readBytes(path);
    EXPECT_NE(bytes.find("; kept comment"), std::string::npos) << bytes;
    // The key written keeps its place in front of the unknown one.
    EXPECT_LT(bytes.find("download="), bytes.find("future="));
}

// The limit counts GBK bytes, not the UTF-8 bytes handed back. With limit - 1 letters before 真,
// the cut would fall between its two bytes, so the whole character goes and limit - 1 bytes
// remain. With limit - 2 letters it just fits.
TEST(SettingsFile, ReadCutsLongValuesAtTheLimitWithoutSplittingACharacter) {
    struct Case {
        std::string value;
        std::size_t expectedGbkBytes;
    };
    const std::string zhen = "真";  // two GBK bytes
    const Case cases[] = {
        {std::string(kSettingValueLimit, 'a'), kSettingValueLimit},
        {std::string(kSettingValueLimit + 1, 'a'), kSettingValueLimit},
        {std::string(kSettingValueLimit - 2, 'a') + zhen, kSettingValueLimit},
        {std::string(kSettingValueLimit - 1, 'a') + zhen, kSettingValueLimit - 1},
        {std::string(30000, 'b'), kSettingValueLimit},
    };
    TempFolder dir;
    SettingsFile file(dir / "options.ini");
    for (const Case& c : cases) {
        // Each case overwrites the same key, so after the loop the file holds the last one, the
        // 30000 letters that the final check looks for.
        ASSERT_TRUE(file.write("DL_PIC", "pp", c.value));
        const std::string back = file.read("DL_PIC", "pp");
        // Every character read back is whole: ASCII bytes, then possibly one "真".
        const bool endsWithZhen = back.ends_with(zhen);
        // 真 is three bytes in the UTF-8 text but two in GBK, so one is taken off when the text
        // ends with it: limit - 2 letters plus 3, less 1, gives the limit.
        const std::size_t gbkBytes = back.size() - (endsWithZhen ? zhen.size() - 2 : 0);
        EXPECT_EQ(gbkBytes, c.expectedGbkBytes) << "input of " << c.value.size() << " bytes";
        EXPECT_EQ(back.find("\xEF\xBF\xBD"), std::string::npos);  // no replacement character
        EXPECT_TRUE(c.value.starts_with(back));
    }
    // The file itself holds the whole value; only reading is limited.
    EXPECT_NE(readBytes(file.path()).find(std::string(30000, 'b')), std::string::npos);
}

TEST(SettingsFile, LineBreaksInAValueCannotBreakTheFile) {
    TempFolder dir;
    SettingsFile file(dir / "options.ini");
    // Kept as it is, the value would put "type=4" on a line of its own, where it would read as
    // another key of DL_PIC. Each break becomes one space, and "\r\n" counts as a single break.
    ASSERT_TRUE(
        file.write({{"DL_PIC", "qcllr", "http://a.example/\r\ntype=4\nx"}, {"SAVE", "type", "5"}}));
    EXPECT_EQ(file.read("DL_PIC", "qcllr"), "http://a.example/ type=4 x");
    EXPECT_EQ(file.read("SAVE", "type"), "5");
    EXPECT_EQ(file.find("DL_PIC", "type"), std::nullopt);
}

TEST(SettingsFile, UnreadableFileIsNeitherReadNorOverwritten) {
    TempFolder dir;
    const auto path = dir / "options.ini";
    std::filesystem::create_directories(path);  // a folder where the file should be
    SettingsFile file(path);
    EXPECT_EQ(file.read("DL_PIC", "download"), "");
    // Writing has to read the old content first in order to keep it. When that fails the write
    // must fail too, since going on as if the file were empty would lose what is there.
    const Status written = file.write("DL_PIC", "download", "真");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().kind, FailureKind::Unreadable);
    EXPECT_NE(written.failure().message.find(path.string()), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// A file that is there but is no readable settings file must not pass for a missing one:
// its hosts would silently become the public ones.
TEST(SettingsFile, AFileThatIsThereButCannotBeReadIsAnError) {
    TempFolder dir;
    const auto folder = dir / "folder.ini";
    std::filesystem::create_directories(folder);
    const auto device = dir / "device.ini";
    // Reading /dev/zero never reaches an end, so the kind of file has to be checked, through the
    // link, before its content is read.
    std::filesystem::create_symlink("/dev/zero", device);
    const auto dangling = dir / "dangling.ini";
    // An existence check that follows links reports false here, the same answer as for a missing
    // file, so the link itself must be looked at.
    std::filesystem::create_symlink(dir / "nowhere.ini", dangling);
    const auto large = dir / "large.ini";
    writeBytes(large, "[hosts]\r\ndetail=http://127.0.0.1:1\r\n");
    // Growing the file pads it with zero bytes to one byte over the cap. The valid [hosts] text at
    // its start must not save it.
    std::filesystem::resize_file(large, kMaxSettingsFileBytes + 1);
    const struct {
        std::filesystem::path path;
        FailureKind kind;
        std::string reason;
    } cases[] = {
        {folder, FailureKind::Unreadable, "它是文件夹"},
        {device, FailureKind::Unreadable, "它不是普通文件（是设备、管道或套接字）"},
        {dangling, FailureKind::Unreadable, "它是指向不存在之处的链接"},
        {large, FailureKind::TooLarge, "它大于 1 MiB"},
    };
    for (const auto& [path, kind, reason] : cases) {
        SCOPED_TRACE(path.string());
        const SettingsFile file(path);
        const Result<SettingsValues> values = file.values();
        ASSERT_FALSE(values);
        EXPECT_EQ(values.failure().kind, kind);
        EXPECT_EQ(values.failure().message, reason);
        // find() has no way to report the failure, so here the key looks the same as one that was
        // never set.
        EXPECT_EQ(file.find("hosts", "detail"), std::nullopt);
    }

    // Missing is no error: every key has its default.
    const Result<SettingsValues> missing = SettingsFile(dir / "missing.ini").values();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->find("hosts", "detail"), std::nullopt);
    // The same cap that refuses a file lets one of exactly its size through.
    std::filesystem::resize_file(large, kMaxSettingsFileBytes);
    // Cut back by one byte, the file is exactly as large as allowed. The zero padding after the
    // last line must not spoil the entry before it, and the names are again found without regard
    // to case.
    const Result<SettingsValues> atTheCap = SettingsFile(large).values();
    ASSERT_TRUE(atTheCap);
    EXPECT_EQ(atTheCap->read("HOSTS", "Detail"), "http://127.0.0.1:1");
}

TEST(SettingsFile, HostsComeFromTheHostsSection) {
    TempFolder dir;
    const auto path = dir / "options.ini";
    writeBytes(path,
               "[hosts]\n"
               "detail=http://127.0.0.1:8123/\n"
               "security=sec.example.com:81\n"
               "maker_data=http://127.0.0.1:9000\n"
               "props=\n");
    const Hosts hosts = loadHosts(SettingsFile(path));
    // A scheme written in the file wins over the "https" passed in, and the closing slash is
    // dropped. The security entry has no scheme, so it takes the one passed in and keeps its port.
    EXPECT_EQ(hosts.origin(HostKey::Detail, "https"), "http://127.0.0.1:8123");
    EXPECT_EQ(hosts.hostName(HostKey::Detail), "127.0.0.1");
    EXPECT_EQ(hosts.origin(HostKey::Security, "https"), "https://sec.example.com:81");
    EXPECT_EQ(hosts.origin(HostKey::MakerData, "http"), "http://127.0.0.1:9000");
    EXPECT_EQ(hosts.origin(HostKey::Props, "https"), "");  // present but empty: not used
    EXPECT_EQ(hosts.value(HostKey::Login), Hosts().value(HostKey::Login));  // default kept
    // This key is not in the file either, but its default is itself empty.
    EXPECT_EQ(hosts.value(HostKey::Archive), "");
}

TEST(OptionsFolder, OverrideThenBesideTheExecutableThenPerUser) {
    TempFolder dir;
    const auto exeDir = dir / "bin";
    std::filesystem::create_directories(exeDir);

    // A chosen folder must be there already: it is never made.
    EXPECT_EQ(optionsFolder(exeDir, dir / "chosen"), dir / "chosen");
    EXPECT_FALSE(std::filesystem::exists(dir / "chosen"));
    const std::optional<Failure> missing = optionsFolderRefusal(dir / "chosen");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, FailureKind::Missing);
    EXPECT_NE(missing->message.find(utf8Of(dir / "chosen") + " 不存在"), std::string::npos);
    // The unnamed stream closes at the end of this statement, so the file is there for the check
    // that follows.
    std::ofstream(dir / "a-file") << "x";
    ASSERT_TRUE(optionsFolderRefusal(dir / "a-file"));
    EXPECT_NE(optionsFolderRefusal(dir / "a-file")->message.find("不是文件夹"), std::string::npos);
    EXPECT_FALSE(optionsFolderRefusal(exeDir));
    // An empty path means that no folder was chosen, which is nothing to refuse.
    EXPECT_FALSE(optionsFolderRefusal({}));

    // Without a chosen folder, the call also creates "options" beside the executable; the next
    // line relies on that.
    EXPECT_EQ(optionsFolder(exeDir), exeDir / "options");
    EXPECT_TRUE(std::filesystem::is_directory(exeDir / "options"));
    EXPECT_EQ(settingsFilePath(exeDir / "options"), exeDir / "options" / "options.ini");

    // "options" cannot be created where a plain file stands in the way.
    const auto blocked = dir / "blocked";
    writeBytes(blocked, "not a folder");
    {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", utf8Of(dir / "xdg").c_str());
        EXPECT_EQ(optionsFolder(blocked), dir / "xdg" / "quobix");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg" / "quobix"));
    }
    {
        // A relative XDG_CONFIG_HOME is ignored, so the folder comes from HOME with .config added.
        ScopedEnvironment xdg("XDG_CONFIG_HOME", "relative/ignored");
        ScopedEnvironment home("HOME", utf8Of(dir / "home").c_str());
        EXPECT_EQ(optionsFolder(blocked), dir / "home" / ".config" / "quobix");
    }
}

}  // namespace
}  // namespace quobix
