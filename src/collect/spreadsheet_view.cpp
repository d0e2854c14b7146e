#include "collect/spreadsheet_view.h"

#include <xlsxwriter.h>

#include <atomic>
#include <system_error>

#include "base/path_text.h"
#include "base/process.h"

namespace fs = std::filesystem;

namespace quobix {
namespace {

SpreadsheetResult failure(const fs::path& file, const std::string& reason) {
    SpreadsheetResult result;
    result.message.text = "无法生成表格文件 " + utf8Of(file) + "（" + reason + "）";
    result.message.isError = true;
    return result;
}

}  // namespace

SpreadsheetResult writeSpreadsheetView(const std::vector<ItemRow>& rows, const fs::path& folder) {
    static std::atomic<unsigned> counter{0};
    const fs::path target = folder / kSpreadsheetFileName;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        return failure(target, "无法创建文件夹 " + utf8Of(folder));
    }

    const long pid = currentProcessId();
    // Written under another name first: a failed write must not leave an older temp.xlsx
    // to be opened as if it were this list.
    fs::path partial = folder / ("temp-" + std::to_string(pid) + "-" + std::to_string(counter++) +
                                 ".partial.xlsx");

    lxw_workbook* workbook = workbook_new(utf8Of(partial).c_str());
    if (workbook == nullptr) {
        return failure(target, "无法创建表格");
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* textFormat = workbook_add_format(workbook);
    // The built-in "@" (text) format, so that ids and prices with leading zeros stay text.
    format_set_num_format_index(textFormat, 49);

    lxw_error error = LXW_NO_ERROR;
    const auto put = [&](lxw_row_t row, lxw_col_t column, const std::string& text) {
        if (error != LXW_NO_ERROR) {
            return;
        }
        // An empty text still gets its cell, formatted as text like the others.
        error = text.empty() ? worksheet_write_blank(sheet, row, column, textFormat)
                             : worksheet_write_string(sheet, row, column, text.c_str(), textFormat);
    };

    for (std::size_t column = 0; column < kSpreadsheetHeaders.size(); ++column) {
        put(0, static_cast<lxw_col_t>(column), kSpreadsheetHeaders[column]);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        put(row, 0, rows[r].name);
        put(row, 1, rows[r].price);
        put(row, 2, rows[r].address);
        put(row, 3, rows[r].id);
    }

    const lxw_error closed = workbook_close(workbook);
    if (error == LXW_NO_ERROR) {
        error = closed;
    }
    if (error != LXW_NO_ERROR) {
        fs::remove(partial, ec);
        return failure(target, lxw_strerror(error));
    }
    fs::rename(partial, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(partial, ec);
        return failure(target, reason);
    }
    SpreadsheetResult result;
    result.ok = true;
    result.file = target;
    return result;
}

}  // namespace quobix
