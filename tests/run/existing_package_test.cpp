// A run whose package file is there already asks what becomes of it: "覆盖", "追加" or "取消".

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "package/package_file.h"
#include "run_fixture.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;
using test::itemRows;

// Makes one package with a first run, then puts a prepared file in its place for each case and
// starts a run on it with a set answer to the question about the existing file. A run that starts
// is judged by the titles in the package afterwards, and one that does not by the unchanged file,
// the lack of requests and the number of messages shown.
class ExistingPackageTest : public test::RunTest {};

TEST_F(ExistingPackageTest, TheAnswerDecidesWhatBecomesOfThePackageThere) {
    serveOffers({"100001", "100002"});
    m_list.append(itemRows({"100001"}));
    runToEnd();  // nothing there yet: no question
    EXPECT_TRUE(m_dialogs.existingPackageQuestions.empty());
    const std::string first = test::fileBytes(m_package);
    const std::string alibaba = alibabaHeaderBytes() + std::string(2, '\0');

    struct Case {
        const char* name;
        ExistingPackageAnswer answer;
        std::string before;  // the file there
        StartResult started;
        std::vector<std::string> titles;  // of the package's rows afterwards
    };
    const std::vector<Case> cases{
        {"覆盖", ExistingPackageAnswer::Overwrite, first, StartResult::Started, {"宝贝100002"}},
        {"追加",
         ExistingPackageAnswer::Append,
         first,
         StartResult::Started,
         {"宝贝100001", "宝贝100002"}},
        {"取消", ExistingPackageAnswer::Cancel, first, StartResult::PackageKept, {"宝贝100001"}},
        {"追加 to another kind",
         ExistingPackageAnswer::Append,
         alibaba,
         StartResult::PackageKept,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(m_package, std::ios::binary | std::ios::trunc) << c.before;
        session().choosePackageFile(m_package.string());
        ASSERT_TRUE(m_list.clear());
        m_list.append(itemRows({"100002"}));
        m_dialogs.existingPackageQuestions.clear();
        m_dialogs.messages.clear();
        m_dialogs.existingPackageAnswer = c.answer;
        m_market.clearRequests();

        ASSERT_EQ(session().startRun(), c.started);
        ASSERT_TRUE(session().waitUntilIdle(test::kHangGuard));

        ASSERT_EQ(m_dialogs.existingPackageQuestions.size(), 1U);
        EXPECT_NE(m_dialogs.existingPackageQuestions[0].text.find(m_package.string()),
                  std::string::npos);
        // Enter appends to a package of the run's kind and keeps one of the other kind.
        EXPECT_EQ(m_dialogs.existingPackageSuggestions.back(), c.before == alibaba
                                                                   ? ExistingPackageAnswer::Cancel
                                                                   : ExistingPackageAnswer::Append);
        if (c.started != StartResult::Started) {
            EXPECT_EQ(test::fileBytes(m_package), c.before);
            EXPECT_TRUE(m_market.requests().empty());
            EXPECT_EQ(m_dialogs.messages.size(), c.titles.empty() ? 1U : 0U);
            continue;
        }
        std::vector<std::string> titles;
        for (const std::string& row : test::packageRows(m_package)) {
            titles.push_back(test::csvFields(row).at(0));
        }
        EXPECT_EQ(titles, c.titles);
    }
}

}  // namespace
}  // namespace quobix
