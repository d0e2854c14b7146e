#pragma once
// The Spreadsheet view ("用EXCEL打开宝贝列表"): the Item list written as a real workbook,
// temp.xlsx, which the front end then opens with the program the system associates with it.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "collect/item_list.h"
#include "collect/item_list_results.h"

namespace quobix {

// The header row, cells A1 to D1.
inline constexpr std::array<const char*, 4> kSpreadsheetHeaders{"宝贝名称", "宝贝价格", "宝贝地址",
                                                                "id"};

// Writes the rows to `folder`/temp.xlsx, replacing an older file only once the new one is
// complete: a header row, then row r + 1 holding list row r, columns A to D taking the
// list's columns 0 to 3; every cell formatted as text ("@"), so offer ids and prices stay
// exactly as listed. `folder` is the program's data folder (the front ends pass the options
// folder); it is created when missing.
SpreadsheetResult writeSpreadsheetView(const std::vector<ItemRow>& rows,
                                       const std::filesystem::path& folder);

}  // namespace quobix
